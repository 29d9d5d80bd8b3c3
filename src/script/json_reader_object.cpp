/*
 * Offers two text conversions to a script engine through late binding. The engine turns a method
 * name into an id with GetIDsOfNames and passes that id to Invoke, which checks the shape of the
 * call before handing its single string to FinishJson or MakeEngineLiteral. The object's only
 * state is its reference count, so no call depends on an earlier one.
 */
#include "script/json_reader_object.h"

#include <atomic>
#include <new>
#include <string>

#include "script/json_literal.h"
#include "script/json_writing.h"
#include "win/bstr.h"

namespace {

constexpr DISPID kLiteralId = 1;
constexpr DISPID kWrittenId = 2;

class JsonReaderObject final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Taken once from the atomic decrement: references_ must not be read again, since another
    // thread's Release may have deleted the object by then.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      // Only names[0] can be a method, matched with case; further entries would name arguments, so
      // they stay unknown and fail the lookup.
      if (i == 0 && names[0] && std::wstring_view(names[0]) == L"Literal") ids[0] = kLiteralId;
      if (i == 0 && names[0] && std::wstring_view(names[0]) == L"Written") ids[0] = kWrittenId;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT* argument_error) override {
    if (id != kLiteralId && id != kWrittenId) return DISP_E_MEMBERNOTFOUND;
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    const VARIANT* argument = &params->rgvarg[0];
    // Follows one level of reference to a variant; a by-reference BSTR is still a type mismatch.
    if (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal) argument = argument->pvarVal;
    if (argument->vt != VT_BSTR) {
      if (argument_error) *argument_error = 0;
      return DISP_E_TYPEMISMATCH;
    }
    try {
      // SysStringLen keeps embedded null characters, and gives 0 for a null BSTR, which stands for
      // empty text.
      std::wstring text(argument->bstrVal ? argument->bstrVal : L"", SysStringLen(argument->bstrVal));
      if (id == kWrittenId) {
        std::wstring finished;
        if (!FinishJson(text, false, finished)) return E_INVALIDARG;
        if (result) {
          VariantInit(result);
          // The type is set after the string exists, so an exception here leaves the caller an
          // empty variant.
          result->bstrVal = Bstr(finished).Release();
          result->vt = VT_BSTR;
        }
        return S_OK;
      }
      const bool is_json = MakeEngineLiteral(text);
      if (result) {
        VariantInit(result);
        if (is_json) {
          result->bstrVal = Bstr(text).Release();
          result->vt = VT_BSTR;
        } else {
          result->vt = VT_NULL;
        }
      }
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  ~JsonReaderObject() = default;
  // Starts at one for the creator; NewJsonReaderObject hands that reference to its ComPtr through
  // Adopt.
  std::atomic<ULONG> references_{1};
};

}  // namespace

ComPtr<IDispatch> NewJsonReaderObject() {
  IDispatch* object = new (std::nothrow) JsonReaderObject;
  return ComPtr<IDispatch>::Adopt(object);
}
