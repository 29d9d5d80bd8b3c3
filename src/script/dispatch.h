// Late-bound calls on COM objects through IDispatch.
//
// The calls by name look their member up (GetIDsOfNames) and run it with
// Invoke; the calls by dispatch ID skip the look-up, for callers that keep
// the ID. Arguments are given in call order. Results come back as HRESULTs;
// nothing throws. The exception details that Invoke fills are discarded.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/bytes.h"
#include "win/com_ptr.h"
#include "win/variant.h"

// Creates the COM object registered under a ProgID (for example
// "VBScript.RegExp") and asks it for IDispatch.
HRESULT CreateDispatchObject(const wchar_t* prog_id, ComPtr<IDispatch>& object);

HRESULT GetProperty(IDispatch* object, const wchar_t* name, Variant& value);
// A property that takes an argument, such as a collection's "Item".
HRESULT GetIndexedProperty(IDispatch* object, const wchar_t* name, const Variant& index, Variant& value);
HRESULT PutProperty(IDispatch* object, const wchar_t* name, const Variant& value);
HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::initializer_list<const Variant*> args,
                   Variant* result = nullptr);

HRESULT LookUpMember(IDispatch* object, const wchar_t* name, DISPID& id);
// A method call by dispatch ID. Its arguments, in call order, are those of
// the parts one after another.
HRESULT CallMethodById(IDispatch* object, DISPID id, std::initializer_list<std::span<const Variant>> parts,
                       Variant* result = nullptr);
HRESULT GetPropertyById(IDispatch* object, DISPID id, Variant& value);

// The object a VT_DISPATCH value holds, as a new reference; empty otherwise.
ComPtr<IDispatch> DispatchOf(const Variant& value);

// A text value through code page 936; anything that is not a text gives
// the empty text.
GbkText TextOf(const Variant& value);
// A numeric or logical value as a double (true is -1); false for any other kind.
bool NumberOf(const Variant& value, double& number);
// A number cut toward zero and wrapped into 32 bits; NaN and infinities give 0.
int32_t TruncateToInt32(double number);
