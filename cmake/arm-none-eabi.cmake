# Toolchain of the console's CPU (ARM920T).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_LINKER arm-none-eabi-ld)
set(CMAKE_NM arm-none-eabi-nm)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Flash is read in place from address 0, so a pointer to address 0 is a
# valid one: the compiler must not assume that a pointer it saw used is
# not null.
set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t -marm -ffreestanding -fno-delete-null-pointer-checks")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t -marm -ffreestanding -fno-delete-null-pointer-checks -fno-exceptions -fno-rtti")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
