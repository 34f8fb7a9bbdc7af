# Plug-in files of console programs, packed at build time.
#
#   gp_plugin_file(name PROGRAM program OUTPUT file TITLE plugin-name
#                  [TEXT text] [ICON icon-file] [EXTS ext...])
#       Packs the program image of console program `program` (made by
#       gp_console_program) into the .PLG file `file` (relative paths are
#       taken in the build folder; hosts list only names ending in PLG) with
#       tools/plgpack, under the plug-in name TITLE, with the second text
#       TEXT, the 1024-byte icon ICON (the packer's default icon when none
#       is given) and the extensions EXTS (three characters each; none: the
#       plug-in is offered for every file). Target `name` builds it.
#       Host builds only: an ARM build makes relocatable objects, not
#       program images, so there the function does nothing.
#
# tools/CMakeLists.txt includes this file; a folder that the ARM build also
# reads (plugins/) includes it itself with include(Plugins).
include_guard(GLOBAL)

function(gp_plugin_file name)
  cmake_parse_arguments(A "" "PROGRAM;OUTPUT;TITLE;TEXT;ICON" "EXTS" ${ARGN})
  if(GP_ARM)
    return()
  endif()
  foreach(required PROGRAM OUTPUT TITLE)
    if(NOT A_${required})
      message(FATAL_ERROR "gp_plugin_file(${name}): ${required} is missing")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH A_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} OUTPUT_VARIABLE out)
  set(image ${CMAKE_BINARY_DIR}/images/${A_PROGRAM}.gxb)
  set(args --name ${A_TITLE} --image ${image} -o ${out})
  if(DEFINED A_TEXT)
    list(APPEND args --text ${A_TEXT})
  endif()
  set(icon_dep "")
  if(A_ICON)
    cmake_path(ABSOLUTE_PATH A_ICON BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE icon)
    list(APPEND args --icon ${icon})
    set(icon_dep ${icon})
  endif()
  foreach(ext ${A_EXTS})
    list(APPEND args --ext ${ext})
  endforeach()
  cmake_path(GET out PARENT_PATH out_dir)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND plgpack ${args}
    DEPENDS plgpack ${A_PROGRAM}_image ${image} ${icon_dep}
    COMMENT "Packing ${A_PROGRAM} into ${out}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
endfunction()
