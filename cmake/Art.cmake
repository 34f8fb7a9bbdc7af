# Artwork of the console programs, converted at build time.
#
#   gp_art(OUTPUT HEADER h [PICTURES name WxH file ...] [CLIPS name bytes file ...])
#       Generates OUTPUT (in the build tree) holding the arrays declared in
#       header h, from PNG pictures and WAV clips (paths relative to the
#       calling folder) turned into arrays by tools/picconv.
#
# The console build needs picconv for the PC, so there it is compiled with
# the PC's compiler once (target gp_host_picconv); the host build uses the
# picconv target of tools/.
include_guard(GLOBAL)

if(GP_ARM AND NOT TARGET gp_host_picconv)
  find_program(GP_HOST_CXX NAMES c++ g++ REQUIRED)
  set(picconv ${CMAKE_BINARY_DIR}/host-tools/picconv)
  add_custom_command(OUTPUT ${picconv}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
    COMMAND ${GP_HOST_CXX} -std=c++20 -O2 -o ${picconv} ${CMAKE_SOURCE_DIR}/tools/picconv.cpp -lpng
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/picconv.cpp
    COMMENT "Building picconv for the PC" VERBATIM)
  add_custom_target(gp_host_picconv DEPENDS ${picconv})
endif()

function(gp_art output)
  cmake_parse_arguments(A "" "HEADER" "PICTURES;CLIPS" ${ARGN})
  if(GP_ARM)
    set(picconv ${CMAKE_BINARY_DIR}/host-tools/picconv)
    set(picconv_depends gp_host_picconv ${CMAKE_SOURCE_DIR}/tools/picconv.cpp)
  else()
    set(picconv $<TARGET_FILE:picconv>)
    set(picconv_depends picconv)
  endif()
  set(args -o ${output} --include ${A_HEADER})
  set(inputs "")
  foreach(kind PICTURES CLIPS)
    set(list ${A_${kind}})
    if(kind STREQUAL "PICTURES")
      set(flag --picture)
    else()
      set(flag --clip)
    endif()
    while(list)
      list(POP_FRONT list name size file)
      list(APPEND args ${flag} ${name} ${size} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endwhile()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${picconv} ${args}
    DEPENDS ${picconv_depends} ${inputs}
    COMMENT "Converting artwork into ${output}" VERBATIM)
endfunction()
