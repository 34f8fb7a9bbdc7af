# Assembles the sample firmware image with romforge and keeps its report.
# cmake -DROMFORGE=... -DBIOS=... -DKERNEL=... -DSOUND=... -DPICTURE=...
#       -DMODULE=... -DOUTPUT=fw.bin -DREPORT=fw.txt -P forge_firmware.cmake
execute_process(
  COMMAND ${ROMFORGE} -v -b ${BIOS} -k ${KERNEL} -f ${OUTPUT}
          -m ${MODULE} "modlist"
          -r ${SOUND} "rStart sound"
          -r ${PICTURE} "rBackGround picture"
  OUTPUT_FILE ${REPORT}
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(READ ${REPORT} report)
  message(FATAL_ERROR "romforge failed (${result}):\n${report}${errors}")
endif()
