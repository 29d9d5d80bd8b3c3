// The re-login worker: the body of the plug-in's one background thread.
#pragma once

// Runs until the calling thread's stop event is set (see stop_signal.h).
void RunReloginWorker();
