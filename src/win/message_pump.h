// Dispatches the calling thread's pending window messages: while a message is
// waiting and it is not the quit message, it is taken from the queue,
// translated and dispatched. A quit message ends the dispatching and stays in
// the queue, so that whoever runs the thread's own message loop still sees it.
#pragma once

void DispatchPendingMessages();
