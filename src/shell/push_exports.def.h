// The export lines of the pushes, "<entry>" = Push<Name>@4 @<ordinal>, for a
// plug-in's export table: the build runs this file through the preprocessor
// (cmake/nerevo_plugin.cmake, nerevo_push_exports) and puts each line where
// the table's template says @NEREVO_PUSH_EXPORTS@. Not a C++ header.
#include "events/event_push_list.h"

#define NEREVO_PUSH_EXPORT_LINE(ordinal, Name, entry, ...) NEREVO_EXPORT_LINE entry = Push##Name@4 @ordinal
NEREVO_EVENT_PUSHES(NEREVO_PUSH_EXPORT_LINE, NEREVO_PUSH_EXPORT_LINE)
