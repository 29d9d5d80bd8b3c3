#include "shell/push_storage.h"

#include <atomic>

namespace {

// Each slot is empty or holds one scratch; taking and giving back are one
// exchange each, so threads never wait for each other. A thread that pushes
// alone takes the first slot's scratch every time, still warm.
std::atomic<PushScratch*> g_kept[kKeptScratches];

PushScratch* Take() {
  for (std::atomic<PushScratch*>& slot : g_kept) {
    // A plain load first: an empty slot costs no locked operation.
    if (slot.load(std::memory_order_relaxed) == nullptr) continue;
    if (PushScratch* scratch = slot.exchange(nullptr, std::memory_order_acquire)) return scratch;
  }
  return new PushScratch();
}

void GiveBack(PushScratch* scratch) noexcept {
  scratch->Trim(kKeptBytes);
  for (std::atomic<PushScratch*>& slot : g_kept) {
    PushScratch* empty = nullptr;
    if (slot.load(std::memory_order_relaxed) == nullptr &&
        slot.compare_exchange_strong(empty, scratch, std::memory_order_release, std::memory_order_relaxed)) {
      return;
    }
  }
  delete scratch;
}

}  // namespace

PushStorage::PushStorage() : scratch_(Take()) {}

PushStorage::~PushStorage() { GiveBack(scratch_); }

void ReleasePushStorage() noexcept {
  for (std::atomic<PushScratch*>& slot : g_kept) delete slot.exchange(nullptr, std::memory_order_acquire);
}

size_t KeptPushScratches() noexcept {
  size_t n = 0;
  for (const std::atomic<PushScratch*>& slot : g_kept) n += slot.load(std::memory_order_acquire) != nullptr;
  return n;
}

size_t KeptPushBytes() noexcept {
  // Only while no push runs: a scratch is read where it lies.
  size_t bytes = 0;
  for (const std::atomic<PushScratch*>& slot : g_kept) {
    if (const PushScratch* scratch = slot.load(std::memory_order_acquire)) bytes += scratch->HeldBytes();
  }
  return bytes;
}
