// Bstr: owns one BSTR (SysAllocStringLen / SysFreeString).
//
// Built from UTF-16 with an explicit length, so a text may hold NUL characters.
// A default Bstr holds nullptr, which COM treats as the empty string.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text)
      : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(b_, other.b_);
    return *this;
  }
  ~Bstr() { SysFreeString(b_); }

  BSTR Get() const { return b_; }
  // Hands the string to the caller, who frees it (e.g. into a VARIANT).
  BSTR Release() { return std::exchange(b_, nullptr); }
  std::wstring_view View() const { return {b_ ? b_ : L"", b_ ? SysStringLen(b_) : 0u}; }

 private:
  BSTR b_ = nullptr;
};
