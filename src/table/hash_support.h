// Process-wide state of the hash table, found once by InitHashSupport (the
// first HashTable set-up runs it; a plain done flag guards it, since it first
// runs during the program's single-threaded start-up): the heap entry points
// found by name. The forms of the hashes and comparisons follow the usable
// processor features (base/processor_features.h): a table takes its hash
// form from them at set-up, the comparisons at each call.
#pragma once

#include "table/table_platform.h"

struct HashSupport {
  table_platform::HeapEntryPoints entry_points;
};

const HashSupport& InitHashSupport();
