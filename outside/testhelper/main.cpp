// twr_testhelper: a helper program for the cross-process tests.
//   --title T         a window of that title (repeatable)
//   --mutex NAME      holds a named mutex while it runs
//   --ready-after MS  creates its windows only after that time
//   --ignore-close    keeps serving after WM_CLOSE
//   --exit CODE       ends at once with that code
//   --hang            creates its windows and never serves them
//   --end-after MS    serves its windows that long, then ends by itself (returns from main)
//   --record FILE     writes its argument vector, one argument a line ("\" and line breaks
//                     escaped as "\\", "\n" and "\r")
//   --record-env FILE writes TWR_REGISTRY, TWR_WINMSG_DIR and TWR_NAMED_DIR as NAME=value lines
// It ends when the program that started it ends, hung or not, so a test that fails or is killed
// leaves no helper behind (one would hold the test's output open and keep its runner waiting).
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/named/named.h"
#include "platform/process/process.h"

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// True while the program that started this one runs.
bool StarterRuns(int starter) {
    if (starter < 0) return true;
    pollfd fd{starter, POLLIN, 0};
    return poll(&fd, 1, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int starter = static_cast<int>(syscall(SYS_pidfd_open, getppid(), 0));
    std::vector<std::string> titles;
    std::string mutexName;
    long readyAfter = 0;
    long endAfter = -1;
    bool ignoreClose = false;
    bool hang = false;
    int exitCode = -1;
    std::string record;
    std::string recordEnv;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--title" && hasValue) {
            titles.push_back(argv[++i]);
        } else if (a == "--mutex" && hasValue) {
            mutexName = argv[++i];
        } else if (a == "--ready-after" && hasValue) {
            readyAfter = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--end-after" && hasValue) {
            endAfter = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--exit" && hasValue) {
            exitCode = std::atoi(argv[++i]);
        } else if (a == "--record" && hasValue) {
            record = argv[++i];
        } else if (a == "--record-env" && hasValue) {
            recordEnv = argv[++i];
        } else if (a == "--ignore-close") {
            ignoreClose = true;
        } else if (a == "--hang") {
            hang = true;
        }
    }
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary);
        for (int i = 0; i < argc; ++i) out << Escaped(argv[i]) << '\n';
    }
    if (!recordEnv.empty()) {
        std::ofstream out(recordEnv, std::ios::binary);
        for (const char* name : {"TWR_REGISTRY", "TWR_WINMSG_DIR", "TWR_NAMED_DIR"}) {
            const char* value = std::getenv(name);
            out << name << '=' << (value ? value : "") << '\n';
        }
    }
    if (exitCode >= 0) return exitCode;

    twr::named::NamedMutex mutex;
    if (!mutexName.empty() && !mutex.Create(mutexName, true)) {
        std::fprintf(stderr, "twr_testhelper: %s\n", twr::named::LastNamedError().c_str());
        return 2;
    }
    for (long waited = 0; waited < readyAfter; waited += 10) {
        if (!StarterRuns(starter)) return 3;
        twr::named::Clock::SleepFor(std::min<long>(10, readyAfter - waited));
    }
    twr::process::HelperWindows windows;
    if (!windows.Create(titles)) {
        std::fprintf(stderr, "twr_testhelper: a window cannot be created\n");
        return 2;
    }
    if (hang) {
        // Never serves its windows; ends only with its starter or a signal.
        pollfd fd{starter, POLLIN, 0};
        for (;;) {
            if (starter >= 0 && poll(&fd, 1, -1) > 0) return 3;
            if (starter < 0) pause();
        }
    }
    const std::int64_t end = endAfter >= 0 ? twr::named::Clock::Now() + endAfter : -1;
    windows.SetWork([starter, end] { return StarterRuns(starter) && (end < 0 || twr::named::Clock::Now() < end); },
                    endAfter >= 0 ? 10 : 100);
    windows.Run(ignoreClose);
    mutex.Release();
    return 0;
}
