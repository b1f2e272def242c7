/* RaiseAndCatch (cdecl: raise, unwind, record, seen): registers CatchHandler in the thread's exception
   list and calls raise (record), which does not return. The handler notes the code, unwinds through
   unwind (frame, CatchResume, record, 0) as compiled handlers do, and resumes at CatchResume, which
   takes the registration off again and returns 1. seen: {the code, the stack bytes unwind removed,
   fs:[0] before the registration, fs:[0] after it was taken off}. */
  .text
  .globl _RaiseAndCatch
_RaiseAndCatch:
  push %ebp
  mov %esp, %ebp
  push %ebx
  push %esi
  push %edi
  mov 20(%ebp), %eax
  mov %fs:0, %ecx
  mov %ecx, 8(%eax)
  mov %eax, gSeen
  mov 12(%ebp), %eax
  mov %eax, gUnwind
  /* The registration: next, handler, and the frame pointer to come back with. */
  push %ebp
  push $CatchHandler
  push %fs:0
  mov %esp, %fs:0
  mov %esp, gFrame
  pushl 16(%ebp)
  call *8(%ebp)
  /* raise returned: not caught */
  xor %eax, %eax
  mov gFrame, %esp
  jmp 1f
CatchResume:
  mov gFrame, %esp
  mov 8(%esp), %ebp
  mov $1, %eax
1:
  pop %ecx
  mov %ecx, %fs:0
  add $8, %esp
  mov gSeen, %edx
  mov %ecx, 12(%edx)
  pop %edi
  pop %esi
  pop %ebx
  pop %ebp
  ret

/* cdecl (record, frame, context, dispatcher context). While the system unwinds, it only says go on. */
CatchHandler:
  mov 4(%esp), %eax
  testl $6, 4(%eax)
  jnz 2f
  mov gSeen, %edx
  mov (%eax), %ecx
  mov %ecx, (%edx)
  mov %esp, %esi
  pushl $0
  pushl %eax
  pushl $CatchResume
  pushl 8(%esi)
  call *gUnwind
  mov %esi, %ecx
  sub %esp, %ecx
  mov gSeen, %edx
  /* unwind's own bytes: the 16 pushed less what is left on the stack */
  neg %ecx
  add $16, %ecx
  mov %ecx, 4(%edx)
  jmp CatchResume
2:
  mov $1, %eax
  ret

  .bss
  .align 4
gSeen: .long 0
gUnwind: .long 0
gFrame: .long 0
