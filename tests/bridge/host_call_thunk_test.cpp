// CallHostEntry against host functions of both calling conventions: the
// arguments arrive in order, the result comes back, and the caller's stack
// pointer is the same after any number of calls, whoever removed the
// arguments and however many.
#include <gtest/gtest.h>

#include <cstdint>

#include "bridge/host_call_thunk.h"

namespace {

uint32_t g_seen[3];
uintptr_t g_callee_sp;

const char* __cdecl CdeclTwo(uint32_t a, uint32_t b) {
  g_seen[0] = a;
  g_seen[1] = b;
  g_callee_sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return "cdecl";
}

const char* __stdcall StdcallTwo(uint32_t a, uint32_t b) {
  g_seen[0] = a;
  g_seen[1] = b;
  g_callee_sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return "stdcall";
}

uint32_t __stdcall StdcallThree(uint32_t a, uint32_t b, uint32_t c) {
  g_seen[0] = a;
  g_seen[1] = b;
  g_seen[2] = c;
  return a + b + c;
}

// Removes 12 bytes although it is given 8: a host function that disagrees
// with the caller about its arguments.
uint32_t __stdcall TakesMoreThanGiven(uint32_t a, uint32_t b, uint32_t) { return a ^ b; }

uint32_t __cdecl NoArguments() { return 0x1234; }

// Host functions that clobber every register the i386 convention lets them
// (EAX, ECX, EDX), one of each convention.
extern "C" __attribute__((naked, noinline)) void ClobberingCdecl() {
  asm volatile(
      "movl $0xDEAD0001, %eax\n\t"
      "movl $0xDEAD0002, %ecx\n\t"
      "movl $0xDEAD0003, %edx\n\t"
      "ret\n\t");
}
extern "C" __attribute__((naked, noinline)) void ClobberingStdcallTwo() {
  asm volatile(
      "movl $0xDEAD0001, %eax\n\t"
      "movl $0xDEAD0002, %ecx\n\t"
      "movl $0xDEAD0003, %edx\n\t"
      "ret $8\n\t");
}

// Calls CallHostEntry(entry, args, count) the way compiled code may, with
// values of its own in EBX, ESI, EDI and EBP that it expects back: 1 when all
// four are unchanged after the call, else 0.
extern "C" __attribute__((naked, noinline)) uint32_t CallKeepingRegisters(uint32_t, const uint32_t*, uint32_t) {
  asm volatile(
      "pushl %ebp\n\t"
      "pushl %ebx\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "movl  20(%esp), %eax\n\t"  // entry, args, count above the four saved and the return address
      "movl  24(%esp), %ecx\n\t"
      "movl  28(%esp), %edx\n\t"
      "movl  $0x11111111, %ebx\n\t"
      "movl  $0x22222222, %esi\n\t"
      "movl  $0x33333333, %edi\n\t"
      "movl  $0x44444444, %ebp\n\t"
      "pushl %edx\n\t"
      "pushl %ecx\n\t"
      "pushl %eax\n\t"
      "call  _CallHostEntry\n\t"
      "addl  $12, %esp\n\t"
      "xorl  %eax, %eax\n\t"
      "cmpl  $0x11111111, %ebx\n\t"
      "jne   1f\n\t"
      "cmpl  $0x22222222, %esi\n\t"
      "jne   1f\n\t"
      "cmpl  $0x33333333, %edi\n\t"
      "jne   1f\n\t"
      "cmpl  $0x44444444, %ebp\n\t"
      "jne   1f\n\t"
      "movl  $1, %eax\n"
      "1:\n\t"
      "popl  %edi\n\t"
      "popl  %esi\n\t"
      "popl  %ebx\n\t"
      "popl  %ebp\n\t"
      "ret\n\t");
}

template <typename F>
uint32_t Address(F* f) {
  return reinterpret_cast<uint32_t>(reinterpret_cast<void*>(f));
}

uintptr_t StackPointer() {
  uintptr_t sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

struct Case {
  const char* what;
  uint32_t entry;
  uint32_t count;
};

TEST(CallHostEntry, PassesArgumentsInOrderAndReturnsEax) {
  const uint32_t args[3] = {0x11111111, 0x22222222, 0x33333333};
  for (const Case& c : {Case{"cdecl", Address(&CdeclTwo), 2}, Case{"stdcall", Address(&StdcallTwo), 2}}) {
    g_seen[0] = g_seen[1] = 0;
    const auto result = reinterpret_cast<const char*>(CallHostEntry(c.entry, args, c.count));
    EXPECT_STREQ(result, c.what);
    EXPECT_EQ(g_seen[0], 0x11111111u) << c.what;
    EXPECT_EQ(g_seen[1], 0x22222222u) << c.what;
  }
  EXPECT_EQ(CallHostEntry(Address(&StdcallThree), args, 3), 0x66666666u);
  EXPECT_EQ(g_seen[2], 0x33333333u);
  EXPECT_EQ(CallHostEntry(Address(&NoArguments), nullptr, 0), 0x1234u);
}

TEST(CallHostEntry, KeepsTheRegistersItsCallerMayRelyOn) {
  const uint32_t args[3] = {1, 2, 3};
  const Case cases[] = {
      {"cdecl, clobbering", Address(&ClobberingCdecl), 2},
      {"stdcall, clobbering", Address(&ClobberingStdcallTwo), 2},
      {"compiled stdcall", Address(&StdcallThree), 3},
      {"removes more than given", Address(&TakesMoreThanGiven), 2},
      {"no arguments", Address(&NoArguments), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CallKeepingRegisters(c.entry, args, c.count), 1u) << c.what;
}

TEST(CallHostEntry, AlignsTheStackForTheCallee) {
  const uint32_t args[2] = {1, 2};
  for (uint32_t entry : {Address(&CdeclTwo), Address(&StdcallTwo)}) {
    CallHostEntry(entry, args, 2);
    // The callee's frame: return address and saved EBP above a 16-byte
    // aligned call site.
    EXPECT_EQ((g_callee_sp + 8) % 16, 0u);
  }
}

TEST(CallHostEntry, KeepsTheStackPointerAcrossManyCallsOfEitherConvention) {
  const uint32_t args[3] = {5, 6, 7};
  const Case cases[] = {
      {"cdecl", Address(&CdeclTwo), 2},
      {"stdcall", Address(&StdcallTwo), 2},
      {"stdcall, three", Address(&StdcallThree), 3},
      {"removes more than given", Address(&TakesMoreThanGiven), 2},
  };
  for (const Case& c : cases) {
    const uintptr_t before = StackPointer();
    for (int i = 0; i < 100000; ++i) CallHostEntry(c.entry, args, c.count);
    EXPECT_EQ(StackPointer(), before) << c.what;
  }
  // Interleaved, too.
  const uintptr_t before = StackPointer();
  for (int i = 0; i < 100000; ++i) CallHostEntry(cases[i % 4].entry, args, cases[i % 4].count);
  EXPECT_EQ(StackPointer(), before);
}

}  // namespace
