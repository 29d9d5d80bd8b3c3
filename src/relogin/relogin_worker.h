// The re-login worker: the body of the plug-in's one background thread. It
// runs the loop of relogin_loop.h against the host (the HostApi it is
// handed), the settings file and TimedWait. It leaves when the thread's stop
// event (stop_signal.h) is set, at its next wait, which then ends at once;
// its timer, script engine and COM are released on the way out.
#pragma once

class HostApi;

// `host` must outlive the call.
void RunReloginWorker(HostApi& host);
