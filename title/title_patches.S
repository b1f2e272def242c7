/* The harness that runs one of the game's patched sites with known registers and flags, and the
   original instructions of the sites that move into stubs, run from the title's own code so that
   their effect can be compared with the stub's. */
#include "address_map.h"
#include "game_patch_sites.inc"
#include "title_patches.h"

  .data
  .globl _gPatchSiteResume
_gPatchSiteResume:  /* where every site's piece jumps back to */
  .long 0
gSiteEntry:
  .long 0
gSiteRun:
  .long 0
gSiteEax:
  .long 0
gSiteFlags:
  .long 0

  .text

/* RunPatchedSite (cdecl, SiteRun* run). Nothing of the site's registers is taken for granted: the
   run comes back through memory words, and the title's own registers from its stack. */
  .globl _RunPatchedSite
_RunPatchedSite:
  push %ebp
  push %ebx
  push %esi
  push %edi
  mov 20(%esp), %eax
  mov %eax, gSiteRun
  mov %esp, KW_SITE_RUN_HOST_ESP(%eax)
  movl $1f, _gPatchSiteResume
  mov KW_SITE_RUN_ENTRY(%eax), %ecx
  mov %ecx, gSiteEntry
  mov KW_SITE_RUN_COUNT(%eax), %ecx
2:
  jecxz 3f
  pushl KW_SITE_RUN_ARGUMENTS - 4(%eax,%ecx,4)
  dec %ecx
  jmp 2b
3:
  mov %esp, KW_SITE_RUN_ESP_AT_SITE(%eax)
  pushl KW_SITE_RUN_BEFORE + 32(%eax)
  popfl
  mov KW_SITE_RUN_BEFORE + 4(%eax), %ecx
  mov KW_SITE_RUN_BEFORE + 8(%eax), %edx
  mov KW_SITE_RUN_BEFORE + 12(%eax), %ebx
  mov KW_SITE_RUN_BEFORE + 20(%eax), %ebp
  mov KW_SITE_RUN_BEFORE + 24(%eax), %esi
  mov KW_SITE_RUN_BEFORE + 28(%eax), %edi
  mov KW_SITE_RUN_BEFORE(%eax), %eax
  jmp *gSiteEntry
1:
  mov %eax, gSiteEax
  pushfl
  popl gSiteFlags
  mov gSiteRun, %eax
  mov %ecx, KW_SITE_RUN_AFTER + 4(%eax)
  mov %edx, KW_SITE_RUN_AFTER + 8(%eax)
  mov %ebx, KW_SITE_RUN_AFTER + 12(%eax)
  mov %esp, KW_SITE_RUN_AFTER + 16(%eax)
  mov %ebp, KW_SITE_RUN_AFTER + 20(%eax)
  mov %esi, KW_SITE_RUN_AFTER + 24(%eax)
  mov %edi, KW_SITE_RUN_AFTER + 28(%eax)
  mov gSiteEax, %ecx
  mov %ecx, KW_SITE_RUN_AFTER(%eax)
  mov gSiteFlags, %ecx
  mov %ecx, KW_SITE_RUN_AFTER + 32(%eax)
  mov KW_SITE_RUN_HOST_ESP(%eax), %esp
  pop %edi
  pop %esi
  pop %ebx
  pop %ebp
  cld
  ret

  .globl _ReferenceGreyBar
_ReferenceGreyBar:
  mov 0x110(%ebp), %ecx
  jmp *_gPatchSiteResume

  .globl _ReferenceSavePage
_ReferenceSavePage:
  sub $0x104, %esp
  jmp *_gPatchSiteResume

  .globl _ReferenceRoundEnd
_ReferenceRoundEnd:
  cmpl $2, KW_PATCH_MODE_WORD
  jmp *_gPatchSiteResume

/* The game's town-car test as the title built it, unpatched. */
  .globl _ReferenceTrafficCall
_ReferenceTrafficCall:
  call ReferenceTrafficSpeed
  jmp *_gPatchSiteResume
ReferenceTrafficSpeed:
  mov KW_PATCH_TOWN_CAR_COUNT, %eax
  cmp KW_PATCH_TRAFFIC_LIMIT, %eax
  jl 4f
  movl $0x40a00000, 0x150(%ecx)
  ret $4
4:
  movl $0x600DCA75, 0x154(%ecx)
  ret $4

/* The game's car check as the title built it, unpatched (thiscall, car). */
  .globl _ReferenceCarCheck
  GAME_CAR_CHECK _ReferenceCarCheck
