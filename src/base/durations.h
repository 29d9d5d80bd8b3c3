// std::chrono's durations and clocks, for sources compiled with the GBK
// execution character set. GCC's <chrono> also holds C++20's printing of
// durations, whose "µs" GBK cannot encode, so the whole header fails to
// compile there; its library keeps the durations and clocks in a header of
// their own, which is taken where it exists.
#pragma once

#if __has_include(<bits/chrono.h>)
#include <bits/chrono.h>
#else
#include <chrono>
#endif
