// Process services the start-up takes from the platform; each platform
// defines them in its own file (system_linux.cc, system_windows.cc).
#pragma once

namespace talmaris {

// Returns the number of logical processors this process may run on (at
// least 1), without reading any file.
unsigned logical_processors();

// Tunes the memory allocator for a run that lives a few milliseconds and
// frees everything at its end.
void tune_allocator();

}  // namespace talmaris
