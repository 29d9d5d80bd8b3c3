// The JSON reader and the writer's finish as an object of the script engine,
// so that the helper script's JSON.parse reads JSON as every method of the
// JSON object does (json_literal.h) and keeps no reader of its own, and its
// JSON.stringify writes numbers and escapes as the object does.
//
// Two methods: Literal(text), the text made ready for the engine's literal
// reader (MakeEngineLiteral), or null when it is not JSON; and Written(raw),
// the writer's raw JSON text finished (json_writing.h; backslash markers
// left as they are). Any other name or call is refused with the usual
// dispatch errors; nothing throws.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "win/com_ptr.h"

// The name the object goes by in the engine's global scope.
inline constexpr wchar_t kJsonReaderName[] = L"str_reader";

ComPtr<IDispatch> NewJsonReaderObject();
