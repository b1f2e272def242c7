// The range the game's image is mapped over at run time (0x11000 up to 0x311000): an uninitialised
// section, so the executable carries no bytes for it. The linker script makes it the first section.
asm(".section .xbeimg,\"bw\"\n"
    "\t.globl _gGameImageArea\n"
    "_gGameImageArea:\n"
    "\t.space 0x300000\n"
    "\t.text\n");
