/* MakeCheckedCall (cdecl, CheckedCall* call). ebp holds the record across the call: a callee that
   loses it writes its findings elsewhere (and the record keeps ebpAfter 0) or faults right here. */
  .text
  .globl _MakeCheckedCall
_MakeCheckedCall:
  push %ebp
  push %ebx
  push %esi
  push %edi
  mov 20(%esp), %ebp
  mov %esp, 56(%ebp)
  mov 4(%ebp), %ecx
  mov 8(%ebp), %edx
1:
  test %ecx, %ecx
  jz 2f
  pushl -4(%edx,%ecx,4)
  dec %ecx
  jmp 1b
2:
  mov %esp, 32(%ebp)
  mov $0x3BB3B33B, %ebx
  mov $0x51E5E15E, %esi
  mov $0xD1D1ED1E, %edi
  mov 12(%ebp), %ecx
  mov 16(%ebp), %edx
  call *0(%ebp)
  mov %eax, 24(%ebp)
  mov %edx, 28(%ebp)
  mov %esp, 36(%ebp)
  mov %ebx, 40(%ebp)
  mov %esi, 44(%ebp)
  mov %edi, 48(%ebp)
  mov %ebp, 52(%ebp)
  mov 56(%ebp), %esp
  pop %edi
  pop %esi
  pop %ebx
  pop %ebp
  ret
