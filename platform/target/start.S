@ Start-up code of a console program: our own, written for this project
@ (nothing of it comes from the console maker's SDK).
@
@ The program image begins with the 92-byte program header, whose words
@ the linker script's symbols fill with the image's true layout; its first
@ word branches over the header to the start-up code at offset 0x5C. That
@ code takes the stack, clears the zero-initialised data, runs the static
@ constructors, lets the platform layer set itself up, runs GpMain and
@ ends the program through GpAppExit.

        .syntax unified
        .arm

        .section .program_header, "ax"
        .global _start
_start:
        b       start                   @ 0xEA000015: over the header to 0x5C
        .word   __image_start           @ load address: 0x0C000000
        .word   __read_only_end         @ end of the read-only part
        .word   __data_start            @ start of the writable data
        .word   __zero_end              @ end of the writable data, zero-filled part included
        .word   __zero_start            @ start of the zero-filled part
        .word   __zero_end              @ end of the zero-filled part
        .word   0x44450011, 0x44450011  @ the bytes at 0x1E, 0x1F and 0x22, 0x23 read "ED"
        .word   0x01234567, 0x12345678, 0x23456789, 0x34567890, 0x45678901, 0x56789012
        .word   0x23456789, 0x34567890, 0x45678901, 0x56789012
        .word   0x23456789, 0x34567890, 0x45678901, 0x56789012
        .if     . - _start - 0x5C
        .error  "the program header is not 92 bytes long"
        .endif

start:
        ldr     sp, =__stack_end
        ldr     r0, =__zero_start
        ldr     r1, =__zero_end
        mov     r2, #0
1:      cmp     r0, r1
        strlo   r2, [r0], #4
        blo     1b
        ldr     r4, =__init_array_start
        ldr     r5, =__init_array_end
2:      cmp     r4, r5
        bhs     3f
        ldr     r3, [r4], #4
        mov     lr, pc
        bx      r3
        b       2b
3:      bl      _gp_layer_start
        mov     r0, #0
        bl      GpMain
        bl      GpAppExit
4:      b       4b
