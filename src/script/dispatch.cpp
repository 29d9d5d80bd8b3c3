#include "script/dispatch.h"

#include <cmath>
#include <vector>

#include "win/wide_text.h"

namespace {

// `fill(reversed)` writes the `count` arguments last to first, the order of
// DISPPARAMS. They are shallow copies: Invoke only reads arguments passed by
// value, and the Variants keep owning them.
template <typename Fill>
HRESULT InvokeById(IDispatch* object, DISPID id, WORD flags, size_t count, Fill fill, Variant* result) {
  if (!object) return E_POINTER;
  // Up to 12 arguments stay on the stack. The array starts uninitialised, so `fill` must write all
  // `count` slots.
  VARIANT small[12];
  std::vector<VARIANT> large;
  VARIANT* reversed = small;
  if (count > std::size(small)) {
    large.resize(count);
    reversed = large.data();
  }
  fill(reversed);
  DISPID put_id = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed, nullptr, static_cast<UINT>(count), 0};
  // Automation expects the new value of a property put as a named argument with this ID; without
  // it many objects refuse the call.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put_id;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception = {};
  UINT bad_arg = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                    result ? result->Receive() : nullptr, &exception, &bad_arg);
  // The caller of Invoke owns these strings. The zeroed structure leaves unfilled ones null, which
  // SysFreeString accepts.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, std::initializer_list<const Variant*> args,
               Variant* result) {
  if (!object) return E_POINTER;
  DISPID id;
  const HRESULT hr = LookUpMember(object, name, id);
  if (FAILED(hr)) return hr;
  return InvokeById(
      object, id, flags, args.size(),
      [&](VARIANT* reversed) {
        VARIANT* next = reversed + args.size();
        for (const Variant* arg : args) *--next = arg->Get();
      },
      result);
}

}  // namespace

HRESULT CreateDispatchObject(const wchar_t* prog_id, ComPtr<IDispatch>& object) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(prog_id, &clsid);
  if (FAILED(hr)) return hr;
  // Only in-process servers are considered, and COM must already be initialised on the calling
  // thread.
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(object.ReceiveAddress()));
}

HRESULT LookUpMember(IDispatch* object, const wchar_t* name, DISPID& id) {
  if (!object) return E_POINTER;
  id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

HRESULT CallMethodById(IDispatch* object, DISPID id, std::initializer_list<std::span<const Variant>> parts,
                       Variant* result) {
  size_t count = 0;
  for (const auto& part : parts) count += part.size();
  return InvokeById(
      object, id, DISPATCH_METHOD, count,
      [&](VARIANT* reversed) {
        // Filling runs backwards from the end: parts {a, b} and {c} put a in slot 2, b in slot 1
        // and c in slot 0.
        VARIANT* next = reversed + count;
        for (const auto& part : parts) {
          for (const Variant& arg : part) *--next = arg.Get();
        }
      },
      result);
}

HRESULT GetPropertyById(IDispatch* object, DISPID id, Variant& value) {
  return InvokeById(object, id, DISPATCH_PROPERTYGET, 0, [](VARIANT*) {}, &value);
}

HRESULT GetProperty(IDispatch* object, const wchar_t* name, Variant& value) {
  return Invoke(object, name, DISPATCH_PROPERTYGET, {}, &value);
}

HRESULT GetIndexedProperty(IDispatch* object, const wchar_t* name, const Variant& index, Variant& value) {
  // Both flags are passed because an object may implement such a member as a property with an
  // argument or as a method.
  return Invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {&index}, &value);
}

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const Variant& value) {
  return Invoke(object, name, DISPATCH_PROPERTYPUT, {&value}, nullptr);
}

HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::initializer_list<const Variant*> args,
                   Variant* result) {
  return Invoke(object, name, DISPATCH_METHOD, args, result);
}

ComPtr<IDispatch> DispatchOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (v.vt != VT_DISPATCH || !v.pdispVal) return {};
  // The Variant keeps its own reference, so the returned pointer needs one more to release.
  v.pdispVal->AddRef();
  return ComPtr<IDispatch>::Adopt(v.pdispVal);
}

GbkText TextOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (v.vt != VT_BSTR || !v.bstrVal) return {};
  return Utf16ToGbk({v.bstrVal, SysStringLen(v.bstrVal)});
}

// The type list comes before the conversion because VariantChangeTypeEx would also accept an empty
// value as 0 and parse numeric text. `number` is left untouched on false.
bool NumberOf(const Variant& value, double& number) {
  switch (value.Type()) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_BOOL: case VT_CY: case VT_DECIMAL: {
      Variant converted;
      if (FAILED(VariantChangeTypeEx(converted.Receive(), const_cast<VARIANT*>(&value.Get()), LOCALE_INVARIANT, 0, VT_R8))) return false;
      number = converted.Get().dblVal;
      return true;
    }
    default:
      return false;
  }
}

int32_t TruncateToInt32(double number) {
  if (!std::isfinite(number)) return 0;
  // The remainder is taken while still a double, since casting one beyond the int64 range is
  // undefined.
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);  // in (-2^32, 2^32)
  const int64_t whole = static_cast<int64_t>(wrapped);
  // Going through uint32_t keeps the low 32 bits: 4294967298 gives 2, 3000000000 gives
  // -1294967296, and -1.5 gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(whole));
}
