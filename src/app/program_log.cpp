#include "app/program_log.h"

#include <cstdio>
#include <utility>

namespace twr::app {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void WriteLog(const std::string& line) {
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "twr: %s\n", line.c_str());
}

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

}  // namespace twr::app
