#include "bridge/host_call_thunk.h"

// cdecl entry: [esp+4] entry, [esp+8] args, [esp+12] count.
// EBX, ESI, EDI and EBP are callee-saved in both conventions the host may use;
// ESI carries the stack pointer across the host's function.
extern "C" __attribute__((naked, noinline)) uint32_t CallHostEntry(uint32_t, const uint32_t*, uint32_t) {
  asm volatile(
      "pushl %ebp\n\t"
      "movl  %esp, %ebp\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "pushl %ebx\n\t"
      "movl  %esp, %esi\n\t"          // our stack pointer, kept across the call
      "movl  16(%ebp), %ecx\n\t"      // count
      "movl  12(%ebp), %edx\n\t"      // args
      "leal  0(,%ecx,4), %eax\n\t"
      "subl  %eax, %esp\n\t"
      "andl  $-16, %esp\n\t"          // room for the arguments, aligned
      "testl %ecx, %ecx\n\t"
      "jz    2f\n"
      "1:\n\t"                        // copy args[i] to [esp + 4i], last first
      "decl  %ecx\n\t"
      "movl  (%edx,%ecx,4), %eax\n\t"
      "movl  %eax, (%esp,%ecx,4)\n\t"
      "jnz   1b\n"
      "2:\n\t"
      "call  *8(%ebp)\n\t"
      "movl  %esi, %esp\n\t"          // whatever the callee removed
      "popl  %ebx\n\t"
      "popl  %edi\n\t"
      "popl  %esi\n\t"
      "popl  %ebp\n\t"
      "ret\n\t");
}
