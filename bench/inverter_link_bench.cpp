// A parameter read of the simulated inverter through the serial link (InvRead over a
// pseudo-terminal: the port's semaphore, the frame, the answer's checks) against the same request
// and answer bytes exchanged by a bare write and read on the same line to the same inverter, plus
// the time those bytes take on a real line at the port's rate. Reports each time per exchange, the
// ratio against the reference with the line time (the goal) and against the bare exchange alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "inverter/link_frame.h"
#include "inverter/serial_link.h"
#include "outside/invsim/description.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/sioport/serial_port.h"
#include "platform/installation/installation.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kExchangesPerRound = 20;
constexpr int kBaud = 19200;
constexpr int kBitsPerCharacter = 12;  // start, 8 data, even parity, 2 stop

std::string Folder(const char* pattern) {
    std::string folder = (std::filesystem::temp_directory_path() / pattern).string();
    return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// Writes the request and reads until `answerLength` bytes came.
bool BareExchange(int fd, const std::string& request, char* answer, std::size_t answerLength) {
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return false;
    std::size_t got = 0;
    while (got < answerLength) {
        const ssize_t n = ::read(fd, answer + got, answerLength - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return false;
    }
    return true;
}

void ParameterRead(benchmark::State& state) {
    twr::invsim::SerialAttachment line;
    line.Add(twr::invsim::LoadInverterDescription(twr::invsim::SourceInverterDescriptionDir() + "/small.json"), 0);
    if (!line.Start() || twr::reg::SetString(twr::reg::Hive::LocalMachine, twr::install::InstallationKey,
                                             "SerialPortDevice3", line.DevicePath()) != 0) {
        state.SkipWithError("cannot start the inverter");
        return;
    }
    std::int32_t handle = 0, error = 0;
    if (InvOpen(3, kBaud, 8, 2, 2, 0, 1, 2000, &handle, &error) != 1) {
        state.SkipWithError("cannot open the port");
        return;
    }
    // The reference's own descriptor of the same line, set as the link set it.
    const int fd = ::open(line.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || !twr::sioport::SetLine(fd, {kBaud, 8, twr::sioport::Parity::Even, 2})) {
        state.SkipWithError("cannot open the line");
        return;
    }
    const std::string request = twr::inverter::BuildLinkFrame(true, "64", "0007", 0, "", 1);
    constexpr std::size_t kAnswerLength = 12 + 7;
    const double lineSeconds =
        static_cast<double>((request.size() + kAnswerLength) * kBitsPerCharacter) / static_cast<double>(kBaud);
    char answer[kAnswerLength];
    char data[12];
    bool ok = true;
    double linkSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Steady::now();
        for (int i = 0; i < kExchangesPerRound; ++i) ok &= BareExchange(fd, request, answer, sizeof answer);
        const auto t1 = Steady::now();
        for (int i = 0; i < kExchangesPerRound; ++i)
            ok &= InvRead(handle, 1, "64", "0007", "", 0, data, sizeof data, &error) == 1;
        const auto t2 = Steady::now();
        bareSeconds += std::chrono::duration<double>(t1 - t0).count();
        linkSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    if (!ok) state.SkipWithError("an exchange failed");
    const double exchanges = static_cast<double>(state.iterations()) * kExchangesPerRound;
    const double link = linkSeconds / exchanges, bare = bareSeconds / exchanges;
    state.counters["link_us"] = link * 1e6;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["line_us"] = lineSeconds * 1e6;
    state.counters["link_over_reference"] = link / (bare + lineSeconds);
    state.counters["link_over_bare"] = bare > 0 ? link / bare : 0.0;
    ::close(fd);
    InvClose(handle, &error);
}
BENCHMARK(ParameterRead)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // A registry and a folder of named objects of its own, removed at the end.
    const std::string folder = Folder("twr-inverter-bench-XXXXXX");
    if (folder.empty()) return 1;
    const std::string named = folder + "/named";
    std::filesystem::create_directory(named);
    std::filesystem::permissions(named, std::filesystem::perms::owner_all);
    setenv("TWR_NAMED_DIR", named.c_str(), 1);
    setenv("TWR_REGISTRY", (folder + "/registry.db").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    twr::named::ResetNamedObjects();
    std::filesystem::remove_all(folder);
    return 0;
}
