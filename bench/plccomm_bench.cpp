// DeviceRead of 960 words through "plccomm2.so" and the PLC simulator over loopback, against a bare
// request and reply of the same sizes over a loopback TCP connection between two threads of the
// same run (the link's own transfer time on this machine). Reported as the ratio of the two
// exchange times; the goal is at most 2.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/model/protocol.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/simulator.h"

using namespace twr::plc;

namespace {

// Two bytes per word, so a reply carries 1920 bytes of data.
constexpr int kWords = 960;
constexpr int kExchanges = 2000;

// Moves exactly size bytes, since one call on a TCP socket may move fewer: a reply of 1936 bytes
// can arrive as 1448 and then 488. Returns false on an error or, when receiving, once the peer has
// closed; part of the buffer may have been moved by then.
bool Full(int fd, void* data, std::size_t size, bool send) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes sending to a closed peer fail with a return value instead of raising
        // SIGPIPE, which would end the process.
        const ssize_t n = send ? ::send(fd, p, size, MSG_NOSIGNAL) : ::recv(fd, p, size, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Seconds per exchange of a bare request (21 bytes) and reply (16 + 1920 bytes).
double BareExchange() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind; getsockname then writes it back
    // into this structure, which the client's connect uses.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0)
        throw std::runtime_error("no loopback socket");
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const std::size_t requestSize = protocol::kRequestHeader + 9, replySize = protocol::kReplyHeader + 2 * kWords;
    // The thread uses the listener and both sizes by reference, so they must outlive it.
    std::thread server([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        // Without TCP_NODELAY a small message could be held back until earlier data is
        // acknowledged, and that wait would enter the measured time.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::vector<char> request(requestSize), reply(replySize, 1);
        // There is no count of exchanges here: the loop ends when the client closes its socket and
        // the next receive returns 0.
        while (Full(fd, request.data(), request.size(), false) && Full(fd, reply.data(), reply.size(), true)) {
        }
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // This can succeed before the thread reaches accept, because the socket is already listening
    // and queues the connection.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("no connection");
    std::vector<char> request(requestSize, 2), reply(replySize);
    // Started after the connection is made, so only the exchanges are timed.
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kExchanges; ++k)
        if (!Full(fd, request.data(), request.size(), true) || !Full(fd, reply.data(), reply.size(), false))
            throw std::runtime_error("bare exchange failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    // The client's socket has to be closed before this join; otherwise the thread would keep
    // waiting for another request.
    server.join();
    ::close(listener);
    return seconds / kExchanges;
}

// Seconds per DeviceRead of 960 words through the library and the simulator.
double LibraryExchange() {
    // RTLD_LOCAL keeps the library's general names, such as Open, out of the symbol lookup of
    // libraries loaded later; they are fetched by dlsym instead.
    void* library = dlopen(TWR_BENCH_BUILD_DIR "/lib/plccomm2.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(dlerror());
    // dlsym returns untyped addresses, so the compiler cannot check that these function types
    // match the library's entries.
    const auto objectNew = reinterpret_cast<PlcComm_ObjectNew_Fn>(dlsym(library, "ObjectNew"));
    const auto open = reinterpret_cast<PlcComm_Open_Fn>(dlsym(library, "Open"));
    const auto read = reinterpret_cast<PlcComm_DeviceRead_Fn>(dlsym(library, "DeviceRead"));
    const auto objectDelete = reinterpret_cast<PlcComm_ObjectDelete_Fn>(dlsym(library, "ObjectDelete"));
    Simulator simulator;
    PlcConfig config;
    config.name = "bench";
    config.cpuType = 0x41;
    config.stepped = true;
    std::string error;
    if (!simulator.Add(config, error)) throw std::runtime_error(error);
    // The port is asked of the simulator, so the address can be built only after Add has
    // succeeded.
    const std::string host = "127.0.0.1:" + std::to_string(simulator.Find("bench")->Port());
    PlcOpenRecord record{};
    record.length = sizeof record;
    record.lCpuType = 0x41;
    record.lProtocolType = kNetworkProtocolType;
    record.lTimeOut = 5000;
    // The record holds a reference to the host text, not a plain pointer; it is dropped below,
    // after the object that was opened with it is deleted.
    record.hostAddress = PlcTwinRefPut(host.c_str());
    const auto handle = static_cast<PLC_H>(objectNew());
    if (open(handle, &record) != 0) throw std::runtime_error("open failed");
    const char* device = "D0";
    std::int32_t extra = 0;
    std::vector<std::uint16_t> words(kWords);
    // Starting the simulator and opening the link lie before this point and are not part of the
    // figure.
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kExchanges; ++k)
        if (read(handle, &device, kWords, &extra, words.data()) != 0) throw std::runtime_error("read failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    objectDelete(handle);
    PlcTwinRefDrop(record.hostAddress);
    return seconds / kExchanges;
}

// Each iteration overwrites both results, so the counters show the last one and no average. The
// time the benchmark itself prints covers both sides with their setup; the counters are the
// figures to compare.
void BM_DeviceRead960Words(benchmark::State& state) {
    double library = 0, bare = 0;
    for (auto _ : state) {
        library = LibraryExchange();
        bare = BareExchange();
    }
    state.counters["library_us"] = library * 1e6;
    state.counters["bare_us"] = bare * 1e6;
    // For example, 90 us through the library against 50 us bare gives 1.8.
    state.counters["library_over_bare"] = library / bare;
}
// The count is fixed because each iteration already runs 2000 exchanges per side.
BENCHMARK(BM_DeviceRead960Words)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
