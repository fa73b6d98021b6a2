/*
 * Runs a program's benchmarks inside an environment of their own. It makes a temporary folder,
 * points three environment variables into it, and only then spawns the bus, which inherits them
 * through environ. The benchmarks follow once the bus's socket path exists or the wait has run
 * out. The bus is stopped and reaped before the folder is deleted, so it is no longer using the
 * files there.
 */
#include "usb_bus_bench.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "outside/usbkit/bus_link.h"
#include "platform/named/named.h"

extern char** environ;

namespace twr::bench {

int RunBenchmarksOnOwnUsbBus(int argc, char** argv, const char* folderPattern) {
    std::string folder = (std::filesystem::temp_directory_path() / folderPattern).string();
    // mkdtemp replaces the trailing X characters in place, so from here on the string holds the
    // real folder name.
    if (mkdtemp(folder.data()) == nullptr) return 1;
    for (const char* sub : {"/named", "/winmsg"}) {
        std::filesystem::create_directory(folder + sub);
        std::filesystem::permissions(folder + sub, std::filesystem::perms::owner_all);
    }
    setenv("TWR_NAMED_DIR", (folder + "/named").c_str(), 1);
    setenv("TWR_WINMSG_DIR", (folder + "/winmsg").c_str(), 1);
    setenv("TWR_REGISTRY", (folder + "/registry.db").c_str(), 1);
    std::string program = TWR_BENCH_BUILD_DIR "/bin/usbbus";
    char* args[] = {program.data(), nullptr};
    pid_t bus = 0;
    if (posix_spawn(&bus, program.c_str(), nullptr, nullptr, args, environ) != 0) {
        std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string socket = twr::usbkit::BusSocketPath();
    // Waits at most 250 x 20 ms = 5 s.
    for (int k = 0; k < 250 && access(socket.c_str(), F_OK) != 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(bus, SIGTERM);
    waitpid(bus, nullptr, 0);
    twr::named::ResetNamedObjects();
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace twr::bench
