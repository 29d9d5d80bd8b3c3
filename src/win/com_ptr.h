// ComPtr<T>: owns one counted reference to a COM interface.
//
// Copying takes a new reference (AddRef), moving hands the reference over, and
// destruction or Reset gives it back (Release). An empty ComPtr holds nullptr.
#pragma once

#include <unknwn.h>

#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference the caller already owns (no AddRef).
  static ComPtr Adopt(T* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // For functions that return a new reference through a T** argument: the
  // reference held before is released first.
  T** ReceiveAddress() {
    Reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};
