// std::chrono's durations, clocks and their literals (100ms, 1s), for code
// compiled with the GBK execution character set, as the kit compiles every
// plug-in and its native tests: include this header, not <chrono> (the
// handler interface, shell/plugin_handlers.h, includes it). GCC 12's <chrono>
// also holds C++20's printing of durations, whose "µs" GBK cannot encode, so
// the whole header fails to compile there ("converting UCN to execution
// character set"). Its library keeps the durations and clocks in a header of
// their own, which is taken where it exists; no other standard header is
// bound to declare them (<thread> and <mutex> compile, and reach the same
// one), and an execution character set that has "µ" (GB18030) would turn a
// literal's character GBK lacks into bytes the host misreads instead of an
// error.
#pragma once

#if __has_include(<bits/chrono.h>)
#include <bits/chrono.h>
#else
#include <chrono>
#endif
