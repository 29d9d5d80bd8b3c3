// Variant: owns one VARIANT (VariantInit / VariantCopy / VariantClear).
//
// The factories build the kinds the script components take: texts (as BSTR),
// logical values (VT_BOOL), 32-bit integers (VT_I4) and objects (VT_DISPATCH). A default Variant is
// VT_EMPTY.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string_view>

#include "win/bstr.h"

class Variant {
 public:
  Variant() { VariantInit(&v_); }
  // The Windows headers declare the source argument non-const; it is only read.
  Variant(const Variant& other) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&other.v_)); }
  Variant(Variant&& other) noexcept : Variant() {
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  Variant& operator=(Variant other) noexcept {
    VARIANT held = v_;
    v_ = other.v_;
    other.v_ = held;
    return *this;
  }
  ~Variant() { VariantClear(&v_); }

  static Variant Text(std::wstring_view text) {
    Variant result;
    result.v_.vt = VT_BSTR;
    result.v_.bstrVal = Bstr(text).Release();
    return result;
  }
  static Variant Bool(bool value) {
    Variant result;
    result.v_.vt = VT_BOOL;
    result.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return result;
  }
  static Variant Int(int32_t value) {
    Variant result;
    result.v_.vt = VT_I4;
    result.v_.lVal = value;
    return result;
  }
  // A new counted reference to `object`.
  static Variant Dispatch(IDispatch* object) {
    Variant result;
    result.v_.vt = VT_DISPATCH;
    result.v_.pdispVal = object;
    if (object) object->AddRef();
    return result;
  }
  static Variant Null() {
    Variant result;
    result.v_.vt = VT_NULL;
    return result;
  }

  const VARIANT& Get() const { return v_; }
  // For functions that fill a VARIANT: the value held before is cleared first.
  VARIANT* Receive() {
    VariantClear(&v_);
    return &v_;
  }
  VARTYPE Type() const { return v_.vt; }

 private:
  VARIANT v_;
};
