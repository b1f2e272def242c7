/* The setup's three fonts in its read-only data, each with its size (the assembler finds them
   through the -I that the build gives it: setup/fonts). */
  .section .rdata,"dr"

  .macro setup_font number, file
  .balign 16
  .globl kSetupFont\number
kSetupFont\number:
  .incbin "\file"
kSetupFontEnd\number:
  .balign 4
  .globl kSetupFontSize\number
kSetupFontSize\number:
  .long kSetupFontEnd\number - kSetupFont\number
  .endm

  setup_font 0, "setup-font-0-dejavu-sans-bold.ttf"
  setup_font 1, "setup-font-1-dejavu-sans.ttf"
  setup_font 2, "setup-font-2-dejavu-serif-bold.ttf"
