// The program's log: one line for each event worth a trace that no window shows (a hook the
// program left empty). Lines go to standard error unless a sink is installed (tests read them).
#pragma once
#include <functional>
#include <string>

namespace twr::app {

void WriteLog(const std::string& line);

// Where the lines go; an empty sink puts standard error back.
using LogSink = std::function<void(const std::string& line)>;
void SetLogSink(LogSink sink);

}  // namespace twr::app
