// The JSON reader as an object of the script engine, so that the helper
// script's JSON.parse reads JSON as every method of the JSON object does
// (json_literal.h) and keeps no reader of its own.
//
// One method, Literal(text): the text made ready for the engine's literal
// reader (MakeEngineLiteral), or null when it is not JSON. Any other name or
// call is refused with the usual dispatch errors; nothing throws.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "win/com_ptr.h"

// The name the object goes by in the engine's global scope.
inline constexpr wchar_t kJsonReaderName[] = L"str_reader";

ComPtr<IDispatch> NewJsonReaderObject();
