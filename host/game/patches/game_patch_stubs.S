/* The small routines that the game's patched sites call. Each keeps what the game relies on at its
   site (all general registers; the flags too at the round end), calls its host body (cdecl, so
   ebx, esi, edi and ebp come back as they went) and then either finishes the instruction it displaced
   or tail-jumps to the game's function that the site called, with the game's own arguments and
   return address still on the stack. */
#include "game/game_addresses.h"

  .text

/* At 0x8a509, in place of mov ecx, [ebp + 0x110]: the save entry's location at [ebp + 0x20] and the
   grey bar's text buffer at the game's esp + 0x14 (above the 32 bytes of pushal and our return address). */
  .globl _GreyBarStub
_GreyBarStub:
  pushal
  lea 0x38(%esp), %eax
  push %eax
  pushl 0x20(%ebp)
  call _GreyBarLocationText
  add $8, %esp
  popal
  mov 0x110(%ebp), %ecx
  ret

/* At 0x8a390, in place of sub esp, 0x104: the reservation is made below our return address, which
   moves down with it. */
  .globl _SavePageStub
_SavePageStub:
  pushal
  push %ecx
  call _TrackSavePage
  add $4, %esp
  popal
  sub $0x100, %esp
  pushl 0x100(%esp)
  ret

/* A yes means the host asks first: the game gets 0 and does not save. popal keeps the flags of the test. */
  .globl _SaveQuestionStub
_SaveQuestionStub:
  pushal
  call _AskBeforeRaceSave
  test %eax, %eax
  popal
  jnz 1f
  jmp GAME_SAVE_QUESTION
1:
  xor %eax, %eax
  ret

  .globl _RoundHighScoresStub
_RoundHighScoresStub:
  pushal
  call _OnRoundHighScores
  popal
  jmp GAME_HIGH_SCORES

  .globl _HeadToHeadWinnerStub
_HeadToHeadWinnerStub:
  pushal
  push %esi
  call _OnHeadToHeadWinner
  add $4, %esp
  popal
  jmp GAME_SCORE_EVENT

/* (entry, buffer): an empty entry gets an empty line without the game's formatting of it. */
  .globl _HighScoreLineStub
_HighScoreLineStub:
  cmpl $0, 4(%esp)
  jne GAME_HIGH_SCORE_LINE
  push %eax
  mov 12(%esp), %eax
  movb $0, (%eax)
  pop %eax
  ret

  .globl _OptionsHighScoresStub
_OptionsHighScoresStub:
  pushal
  call _CleanHighScores
  popal
  jmp GAME_HIGH_SCORES

/* The setting is read at each call: it may be cleared after the patch was made. */
  .globl _TruckSoundStub
_TruckSoundStub:
  push %eax
  mov _gMainMenuSetting, %eax
  cmpl $0, (%eax)
  pop %eax
  jne 1f
  jmp GAME_FRONT_END_SOUND
1:
  ret

/* ebp is non-zero when the passenger counts. */
  .globl _PassengerInStub
_PassengerInStub:
  pushal
  push %ebp
  call _OnPassengerIn
  add $4, %esp
  popal
  jmp GAME_SCORE_EVENT

  .globl _TripDoneStub
_TripDoneStub:
  pushal
  pushl GAME_TRIP_CARS_HIT
  pushl GAME_TRIP_BONUS_KIND
  call _OnTripDone
  add $8, %esp
  popal
  jmp GAME_SCORE_EVENT

/* At 0x827d0, in place of cmp dword [mode word], 2: the compare is made again last, so that the
   game's branch behind the site sees its flags. */
  .globl _RoundEndStub
_RoundEndStub:
  pushfl
  pushal
  call _OnRoundOver
  popal
  popfl
  cmpl $2, GAME_MODE_WORD
  ret
