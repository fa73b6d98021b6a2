// The high-speed monitor buffering's poll-and-append path (BufferingEngine::PollOnce: the poll
// over UsbLinkSendReceive_usb, the packet log, the detail line, the packet appended under the data
// lock, with GetData draining the buffer every 50 polls) against the same polls made bare through
// UsbLinkSendReceive_usb, plus 1 ms for each request and answer frame that a full-speed USB link
// spends. The simulated inverter (stepped clock, 1 ms sampling, four analog channels) answers
// every poll with the 60 samples of the 60 ms stepped before it. Reports each time per poll and
// the ratio against the reference with the frame time (the goal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "inverter/buffering_operations.h"
#include "inverter/connection_context.h"
#include "inverter/usb_link.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/description.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/invsim/usb_attachment.h"
#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "usb_bus_bench.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kPolls = 1000;
constexpr int kDrainEvery = 50;
constexpr double kFrameSeconds = 0.001;  // per request and per answer

bool Drain(twr::inverter::ConnectionContext& c) {
    LONG size = 0, ret = 0;
    BYTE *cycle = nullptr, *trip = nullptr, *digital = nullptr;
    SHORT* analog[4] = {};
    const HRESULT hr = twr::inverter::BufferingGetData(c, &size, &cycle, &trip, &digital, &analog[0], &analog[1],
                                                       &analog[2], &analog[3], &ret);
    CoTaskMemFree(cycle);
    CoTaskMemFree(trip);
    CoTaskMemFree(digital);
    for (SHORT* a : analog) CoTaskMemFree(a);
    return hr == S_OK;
}

void BufferingPolls(benchmark::State& state) {
    using namespace twr;
    const auto description = invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
    if (reg::SetString(reg::Hive::LocalMachine, usbkit::KitKey, usbkit::KitBackendValue, "simulated") != 0 ||
        invsim::WriteInverterConfiguration(description) != 0) {
        state.SkipWithError("cannot write the registry");
        return;
    }
    invsim::SerialAttachment line;
    line.Add(description, 0);
    invsim::UsbAttachment device(line, 0, description.usbVendorId, description.usbProductId);
    std::string error;
    if (!line.Start() || !device.Start(&error)) {
        state.SkipWithError("cannot start the inverter");
        return;
    }
    line.Control("clock stepped");
    inverter::ConnectionContext context;
    LONG ret = 0;
    context.SetUsbProtocol(description.usbProductId, 0, 0, 2000, &ret);
    if (context.Open(1, &ret) != S_OK || context.Buffering() == nullptr) {
        state.SkipWithError("cannot open the inverter");
        return;
    }
    const SHORT digital[] = {0, 1, 8, 9}, analog[] = {1, 2, 3, 5};
    BufferingSetData(context, 4, digital, 4, analog, &ret);
    BufferingSetSamplingTime(context, 1, &ret);
    // The sampling started on the inverter; the engine's polls are made here, not by its thread.
    bool ok = ret == 0 && context.WriteCommand(true, "8722", "5A30") == 0;
    inverter::BufferingEngine& engine = *context.Buffering();
    std::vector<char> answer(inverter::kBufferingAnswerCapacity);
    std::int32_t length = 0, code = 0;
    double bufferingSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        double round = 0;
        // Blocks of 50 polls, bare and buffered in turn, so that neither side has the warmer link.
        for (int block = 0; block < kPolls / kDrainEvery && ok; ++block) {
            const auto t0 = Steady::now();
            for (int i = 0; i < kDrainEvery; ++i) {
                line.Control("step 60");
                ok &= UsbLinkSendReceive_usb(engine.DeviceHandle(), "00", "0100", "", 0, answer.data(),
                                             inverter::kBufferingAnswerCapacity, &length, &code) == 1 &&
                      length == 2 + 60 * 10;
            }
            const auto t1 = Steady::now();
            for (int i = 0; i < kDrainEvery; ++i) {
                line.Control("step 60");
                bool answered = false;
                ok &= engine.PollOnce(answer.data(), answered) == 0 && answered;
            }
            ok &= Drain(context);
            const auto t2 = Steady::now();
            bareSeconds += std::chrono::duration<double>(t1 - t0).count();
            bufferingSeconds += std::chrono::duration<double>(t2 - t1).count();
            round += std::chrono::duration<double>(t2 - t1).count();
        }
        state.SetIterationTime(round);
    }
    if (!ok) state.SkipWithError("a poll failed");
    const double polls = static_cast<double>(state.iterations()) * kPolls;
    const double buffering = bufferingSeconds / polls, bare = bareSeconds / polls;
    state.counters["buffering_us"] = buffering * 1e6;
    state.counters["bare_us"] = bare * 1e6;
    state.counters["frames_us"] = 2 * kFrameSeconds * 1e6;
    state.counters["buffering_over_reference"] = buffering / (bare + 2 * kFrameSeconds);
    context.Close(&ret);
}
BENCHMARK(BufferingPolls)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return twr::bench::RunBenchmarksOnOwnUsbBus(argc, argv, "twr-buffering-bench-XXXXXX");
}
