// Allocation failure on demand, for the test programs (the switch lives in
// test_main.cpp, which replaces the global operator new of every test
// program; a DLL the test loads keeps its own allocator).
//
// While armed, the calling thread's allocations succeed `allowed` more times
// and then every one fails with std::bad_alloc, as when memory has run out,
// until it is disarmed. Other threads are not affected.
#pragma once

namespace test {

void FailAllocationsAfter(int allowed);
void StopFailingAllocations();
// True when an allocation failed since the last FailAllocationsAfter.
bool AllocationFailed();

// Arms for the scope of the object.
class FailingAllocations {
 public:
  explicit FailingAllocations(int allowed) { FailAllocationsAfter(allowed); }
  ~FailingAllocations() { StopFailingAllocations(); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace test
