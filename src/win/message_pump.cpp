#include "win/message_pump.h"

#include <windows.h>

void DispatchPendingMessages() {
  MSG msg;
  // Look before taking: a quit message must stay queued.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return;
    // Take exactly the kind just seen: a quit message posted meanwhile by
    // another thread is not taken by accident. (WM_NULL as a filter would mean
    // "any", so it is the one kind taken unfiltered.)
    const UINT kind = msg.message;
    if (!PeekMessageW(&msg, nullptr, kind, kind, PM_REMOVE)) continue;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
