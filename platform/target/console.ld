/*
 * Linker script of a console program: our own, written for this project
 * (nothing of it comes from the console maker's SDK).
 *
 * The program image is loaded at 0x0C000000: the program header, code and
 * read-only data, then the writable data. Behind the image lie the
 * zero-filled data, which the start-up code clears, and the heap up to the
 * stack of GpMain (102,400 bytes), which ends where the bios's RAM begins.
 * Flash (at address 0) and the bios's RAM (with the running program's
 * path at 0x0C7B0C00) belong to the console, not to the image; they are
 * listed here so that the stub layer, which stands in for them when the
 * program runs on an emulated CPU, finds them in the address space.
 */
ENTRY(_start)

GP_FLASH_MAPPED_SIZE = 0x100000;
GP_BIOS_RAM = 0x0C7B0000;
GP_BIOS_RAM_SIZE = 0x10000;
GP_STACK_SIZE = 102400;

SECTIONS
{
    .flash 0 (NOLOAD) : { . = . + GP_FLASH_MAPPED_SIZE; }

    . = 0x0C000000;
    __image_start = .;
    .text : {
        KEEP(*(.program_header))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .ARM.exidx : { *(.ARM.exidx .ARM.exidx.*) }
    .init_array : ALIGN(4) {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    . = ALIGN(4);
    __read_only_end = .;

    .data : ALIGN(4) {
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
    }
    .bss (NOLOAD) : ALIGN(4) {
        __zero_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __zero_end = .;
    }

    /* The heap and the stack: RAM that the image does not load. */
    . = ALIGN(8);
    __heap_start = .;
    __heap_end = GP_BIOS_RAM - GP_STACK_SIZE;
    __stack_start = __heap_end;
    __stack_end = GP_BIOS_RAM;
    .ram __heap_start (NOLOAD) : { . = . + (GP_BIOS_RAM - __heap_start); }

    .bios_ram GP_BIOS_RAM (NOLOAD) : { . = . + GP_BIOS_RAM_SIZE; }

}
