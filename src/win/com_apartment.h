// ComApartment: one CoInitialize of the calling thread, undone once.
//
// Construction initialises COM for the calling thread as a single-threaded
// apartment; destruction uninitialises it once, but only when the
// initialisation succeeded (S_OK or S_FALSE), so every object holding one keeps
// the thread's COM alive for exactly as long as it lives. The object must be
// destroyed on the thread that created it. A copy initialises COM once more on
// the copying thread.
#pragma once

#include <objbase.h>

#include <utility>

class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ComApartment(const ComApartment&) : ComApartment() {}
  ComApartment(ComApartment&& other) noexcept : initialised_(std::exchange(other.initialised_, false)) {}
  ComApartment& operator=(const ComApartment&) { return *this; }  // each side keeps its own
  ComApartment& operator=(ComApartment&& other) noexcept {
    std::swap(initialised_, other.initialised_);
    return *this;
  }
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};
