#include "table/hash_support.h"

namespace {

HashSupport g_support;
bool g_done = false;

}  // namespace

const HashSupport& InitHashSupport() {
  if (!g_done) {
    g_support.entry_points = table_platform::FindHeapEntryPoints();
    g_done = true;
  }
  return g_support;
}
