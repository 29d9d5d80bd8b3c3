#include "shell/plugin_state.h"

#include <memory>

namespace {

// Not an object with a destructor: at process exit, when other threads may
// have stopped anywhere, nothing of it is released.
ShellState* g_state = nullptr;

}  // namespace

bool StartUp() {
  if (g_state) return true;
  auto state = std::make_unique<ShellState>();
  if (!state->lifecycle.Create()) return false;
  g_state = state.release();
  return true;
}

void TearDown() {
  delete g_state;  // and with it the host's function table
  g_state = nullptr;
}

bool StartedUp() { return g_state != nullptr; }

ShellState& Shell() { return *g_state; }
