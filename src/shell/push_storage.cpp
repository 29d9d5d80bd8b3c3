#include "shell/push_storage.h"

#include <atomic>

// Each slot keeps one scratch (made at its first use) and says whether a
// push holds it. Taking is one exchange and giving back one plain store, so
// threads never wait for each other, and a thread that pushes alone takes the
// first slot's scratch every time, still warm.
struct PushSlot {
  std::atomic<uint32_t> busy{0};
  PushScratch* scratch = nullptr;  // read and written only by the push that holds the slot
};

namespace {

using Slot = PushSlot;
Slot g_slots[kKeptScratches];

// The slot taken, or null when all were busy.
Slot* TakeSlot() {
  for (Slot& slot : g_slots) {
    // A plain load first: a busy slot costs no locked operation.
    if (slot.busy.load(std::memory_order_relaxed) == 0 && slot.busy.exchange(1, std::memory_order_acquire) == 0) {
      return &slot;
    }
  }
  return nullptr;
}

void GiveBackSlot(Slot& slot) { slot.busy.store(0, std::memory_order_release); }

}  // namespace

PushStorage::PushStorage() : slot_(TakeSlot()) {
  if (slot_ == nullptr) {
    scratch_ = new PushScratch();  // freed on return
    return;
  }
  if (slot_->scratch == nullptr) {
    try {
      slot_->scratch = new PushScratch();
    } catch (...) {
      GiveBackSlot(*slot_);
      throw;
    }
  }
  scratch_ = slot_->scratch;
}

PushStorage::~PushStorage() {
  if (slot_ == nullptr) {
    delete scratch_;
    return;
  }
  scratch_->Trim(kKeptBytes);
  GiveBackSlot(*slot_);
}

void ReleasePushStorage() noexcept {
  for (Slot& slot : g_slots) {
    delete slot.scratch;
    slot.scratch = nullptr;
  }
}

size_t KeptPushScratches() noexcept {
  // Only while no push runs, as below.
  size_t n = 0;
  for (const Slot& slot : g_slots) n += slot.scratch != nullptr;
  return n;
}

size_t KeptPushBytes() noexcept {
  // Only while no push runs: a scratch is read where it lies.
  size_t bytes = 0;
  for (const Slot& slot : g_slots) {
    if (slot.scratch != nullptr) bytes += slot.scratch->HeldBytes();
  }
  return bytes;
}
