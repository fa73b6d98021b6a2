// The list of state resets of the process: every library that keeps state adds the routine that
// puts it back to a fresh process's, with its place in the layer order. A test fixture runs the
// list, so that it resets exactly what its program has linked; the program itself never runs it.
#pragma once
#include <string>
#include <vector>

namespace twr::state {

// Where a reset runs: the folders in the order of TWR_FOLDERS in the top CMakeLists.txt, lowest
// first; a folder's windows library (its gui/ library) right after the folder's own reset.
inline constexpr int kRankPlatformForms = 100;
inline constexpr int kRankPlatformFiles = 110;
inline constexpr int kRankPlatformCodePage = 120;
inline constexpr int kRankPlatformDecimalSymbol = 121;
inline constexpr int kRankPlatformRegistry = 130;
inline constexpr int kRankPlatformNamed = 140;
inline constexpr int kRankPlatformProcess = 150;
inline constexpr int kRankOutside = 200;
inline constexpr int kRankPlcMiddleware = 220;
inline constexpr int kRankInverter = 230;
inline constexpr int kRankApp = 300;
inline constexpr int kRankComm = 400;
inline constexpr int kRankParams = 500;
inline constexpr int kRankProject = 600;
inline constexpr int kRankGraph = 700;
inline constexpr int kRankMonitor = 800;
inline constexpr int kRankTestrun = 900;
inline constexpr int kRankTuning = 1000;
inline constexpr int kRankAnalyzer = 1100;
inline constexpr int kRankSimulation = 1200;
inline constexpr int kRankIo = 1300;
inline constexpr int kRankAdvgs = 1400;
inline constexpr int kRankMainwin = 1500;
inline constexpr int kRankProgram = 1600;
inline constexpr int kRankWindows = 50;  // added to a folder's rank for its gui/ library
inline constexpr int kRankEnd = 10000;

using ResetFunction = void (*)();

// Adds a reset to the list; a name already listed is not added twice. Answers true, so that a
// constant at namespace scope can hold the call (TWR_STATE_RESET below).
bool AddStateReset(int rank, const char* name, ResetFunction reset);

// Takes the resets of one shared library (the one holding `addressInLibrary`) out of the list
// again: a library unloaded while the program runs (a server library) removes the resets it added,
// whose functions and names go with it.
void RemoveStateResetsOf(const void* addressInLibrary);

// Runs every listed reset whose rank is at least `from` and below `to`, lowest rank first.
void RunStateResets(int from = 0, int to = kRankEnd);

// The names of the listed resets in the order they run.
std::vector<std::string> StateResetNames();

}  // namespace twr::state

// Adds `function` to the list when the library that holds this line is linked. The library's
// CMakeLists names `anchor` with twr_link_state_reset(<library> <anchor>): every program that
// links the library then links this file, and so the reset, even if it calls nothing of it.
#define TWR_STATE_RESET(anchor, rank, name, function)                                                     \
    extern "C" void anchor() {}                                                                           \
    namespace {                                                                                           \
    [[maybe_unused]] const bool anchor##_added = ::twr::state::AddStateReset((rank), (name), (function)); \
    }
