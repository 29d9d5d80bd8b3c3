// Output of the host simulator. The plug-in speaks GBK; a Linux terminal reads
// UTF-8. Print converts GBK text to UTF-16 for a console, UTF-8 otherwise.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// Writes GBK text (code page 936) to standard output.
void Print(std::string_view gbk);

// Writes GBK text as the last output of the process: no line printed after
// it (the lock on the output is never given back). It waits at most a second
// for a thread that is printing, so that a thread stuck there cannot keep the
// report from being written.
void PrintLast(std::string_view gbk);

// printf-style formatting of GBK text, then Print; adds a line feed.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the simulator's description is: share\doc\nerevo\hostsim.md of the
// kit it is installed in (the full path), else docs/hostsim.md of the
// source tree it was built in.
std::string HostsimDocs();

// Milliseconds since the simulator started, for the timestamps of its lines.
unsigned long Elapsed();

}  // namespace hostsim
