#pragma once
// The start and end shared by the benchmarks on the simulated USB bus: a registry, named objects
// and a bus process of their own in a temporary folder, removed at the end.

namespace twr::bench {

// Makes the folder (named from `folderPattern`, ending in XXXXXX), starts the bus, runs the
// benchmarks given on the command line, stops the bus and removes the folder. 1 when the folder
// or the bus cannot be made.
int RunBenchmarksOnOwnUsbBus(int argc, char** argv, const char* folderPattern);

}  // namespace twr::bench
