# Functions that build console code for the host and for the console CPU.
#
#   gp_console_library(name SOURCES ... [DEPENDS libs...])
#       Console sources shared by programs. Host: a static library linked
#       with the console layer. ARM: an object library.
#   gp_console_program(name SOURCES ... [LIBS libs...] [IMAGE_SIZE bytes] [PLAYS_MOD])
#       A console program. Host: an executable in libexec/gpsim that gpsim
#       runs (linked with the MOD player library, libopenmpt, only when it
#       PLAYS_MOD), and its program image images/<name>.gxb. ARM: every
#       object of the program and its libraries linked into arm/<name>.o,
#       checked to need nothing but platform calls and compiler support
#       routines; and that object linked with our start-up code, linker
#       script and console stub layer (platform/target) into
#       arm/images/<name>.elf, which runs under qemu-arm -cpu ti925t, and its
#       program image arm/images/<name>.gxb (the bytes from 0x0C000000 on).
#   gp_relocatable_object(name SOURCES ... [DEPENDS libs...])
#       A deliverable object for other programs to link: objects/<name>.o
#       (host) or arm/objects/<name>.o (ARM), linked with ld -r.

set(GP_CONSOLE_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)
set(GP_CHECK_SYMBOLS ${CMAKE_SOURCE_DIR}/cmake/check_console_symbols.sh)
file(GLOB GP_PLATFORM_HEADERS ${GP_CONSOLE_INCLUDE}/console/*.h)

function(_gp_console_flags target)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${GP_CONSOLE_INCLUDE})
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  if(GP_ARM)
    # The console CPU does not fault on an unaligned word load but rotates
    # the word, and no emulator models that: every cast that raises the
    # alignment a pointer needs is an error. So are the formatting calls'
    # arguments that do not fit their formats.
    target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections
      -Wcast-align=strict -Werror=cast-align -Werror=format)
  endif()
endfunction()

function(_gp_relocate output check)
  # ARGN: the object lists
  if(GP_ARM AND check)
    set(check_cmd COMMAND sh ${GP_CHECK_SYMBOLS} ${CMAKE_NM} ${output} ${GP_PLATFORM_HEADERS})
  else()
    set(check_cmd "")
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_LINKER} -r -o ${output} ${ARGN}
    ${check_cmd}
    DEPENDS ${ARGN} ${GP_CHECK_SYMBOLS} ${GP_PLATFORM_HEADERS}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# ARM: links the relocatable program object into arm/images/<name>.elf
# with the start-up code and the stub layer (target gptarget of
# platform/target) and libgcc, and takes its program image out of it.
function(_gp_target_image name object)
  set(dir ${CMAKE_BINARY_DIR}/arm/images)
  file(MAKE_DIRECTORY ${dir})
  set(script ${CMAKE_SOURCE_DIR}/platform/target/console.ld)
  add_custom_command(OUTPUT ${dir}/${name}.elf ${dir}/${name}.gxb
    COMMAND ${CMAKE_CXX_COMPILER} -mcpu=arm920t -marm -nostdlib -T ${script} -Wl,--gc-sections
      -Wl,-Map=${dir}/${name}.map -o ${dir}/${name}.elf $<TARGET_OBJECTS:gptarget> ${object} -lgcc
    COMMAND ${CMAKE_OBJCOPY} -O binary ${dir}/${name}.elf ${dir}/${name}.gxb
    DEPENDS ${object} gptarget $<TARGET_OBJECTS:gptarget> ${script}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

function(gp_console_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  if(GP_ARM)
    add_library(${name} OBJECT ${A_SOURCES})
    if(A_DEPENDS)
      target_link_libraries(${name} PUBLIC ${A_DEPENDS})
    endif()
  else()
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPENDS} gpconsole)
  endif()
  _gp_console_flags(${name})
endfunction()

function(gp_console_program name)
  cmake_parse_arguments(A "PLAYS_MOD" "IMAGE_SIZE" "SOURCES;LIBS" ${ARGN})
  if(GP_ARM)
    add_library(${name}_code OBJECT ${A_SOURCES})
    _gp_console_flags(${name}_code)
    if(A_LIBS)
      target_link_libraries(${name}_code PUBLIC ${A_LIBS})
    endif()
    set(objects $<TARGET_OBJECTS:${name}_code>)
    foreach(lib ${A_LIBS})
      list(APPEND objects $<TARGET_OBJECTS:${lib}>)
    endforeach()
    set(out ${CMAKE_BINARY_DIR}/arm/${name}.o)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/arm)
    _gp_relocate(${out} TRUE ${objects})
    _gp_target_image(${name} ${out})
    add_custom_target(${name}_arm ALL DEPENDS ${out} ${CMAKE_BINARY_DIR}/arm/images/${name}.elf)
  else()
    add_executable(${name} ${A_SOURCES})
    _gp_console_flags(${name})
    target_link_libraries(${name} PRIVATE gpconsole_main ${A_LIBS} gpconsole)
    if(A_PLAYS_MOD)
      target_link_libraries(${name} PRIVATE gpconsole_modplay)
    else()
      gp_host_program_links(${name})
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/libexec/gpsim)
    set(image ${CMAKE_BINARY_DIR}/images/${name}.gxb)
    set(size_args "")
    if(A_IMAGE_SIZE)
      set(size_args --size ${A_IMAGE_SIZE})
    endif()
    add_custom_command(OUTPUT ${image}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/images
      COMMAND gpimage --name ${name} ${size_args} -o ${image}
      DEPENDS gpimage VERBATIM)
    add_custom_target(${name}_image ALL DEPENDS ${image})
    add_dependencies(${name} ${name}_image)
  endif()
endfunction()

function(gp_relocatable_object name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name}_objs OBJECT ${A_SOURCES})
  _gp_console_flags(${name}_objs)
  if(A_DEPENDS)
    target_link_libraries(${name}_objs PUBLIC ${A_DEPENDS})
  endif()
  if(NOT GP_ARM)
    target_link_libraries(${name}_objs PUBLIC gpconsole)
  endif()
  if(GP_ARM)
    set(dir ${CMAKE_BINARY_DIR}/arm/objects)
  else()
    set(dir ${CMAKE_BINARY_DIR}/objects)
  endif()
  file(MAKE_DIRECTORY ${dir})
  _gp_relocate(${dir}/${name}.o TRUE $<TARGET_OBJECTS:${name}_objs>)
  add_custom_target(${name}_object ALL DEPENDS ${dir}/${name}.o)
endfunction()
