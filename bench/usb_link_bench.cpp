// A USB-only exchange of the simulated inverter through the USB link (UsbLinkSendReceive_usb over
// UsbLinkCore on the simulated USB bus: the device semaphore, the frame, the packets, the answer's
// checks) against the same request and answer packets moved by the kit's bulk transfers directly,
// plus the time those packets take on a full-speed bus (64-byte packets at 12 Mbit/s). The
// exchange measured is the station probe (61 bytes of answer; the monitor buffering's sample
// packets are measured by bench/buffering_bench.cpp). Reports each time per exchange and the ratio
// against the reference with the bus time (the goal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "inverter/usb_link.h"
#include "inverter/usb_link_core.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/description.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/invsim/usb_attachment.h"
#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"
#include "platform/registry/registry.h"
#include "usb_bus_bench.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kExchangesPerRound = 20;
constexpr double kFullSpeedBitsPerSecond = 12e6;

// The request's packets out and the answer's packets in, by the kit alone.
bool BareExchange(twr::usbkit::Kit& kit, std::uint32_t device, const std::vector<std::string>& packets) {
    std::uint32_t count = 0;
    for (const std::string& p : packets)
        if (kit.BulkTransfer(device, 0x02, twr::usbkit::kTransferOut, 0, const_cast<char*>(p.data()),
                             static_cast<std::uint32_t>(p.size()), &count, 2000) != twr::usbkit::kStatusOk)
            return false;
    for (;;) {
        char buffer[64];
        if (kit.BulkTransfer(device, 0x81, twr::usbkit::kTransferIn, 0, buffer, sizeof buffer, &count, 2000) !=
                twr::usbkit::kStatusOk ||
            count < 3)
            return false;
        if (static_cast<unsigned char>(buffer[1]) == 0xFF) return true;
    }
}

void UsbOnlyExchange(benchmark::State& state) {
    using namespace twr;
    const auto description = invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
    if (reg::SetString(reg::Hive::LocalMachine, usbkit::KitKey, usbkit::KitBackendValue, "simulated") != 0 ||
        reg::SetDword(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "UsbVendorId",
                      description.usbVendorId) != 0) {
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
    std::int32_t handle = 0, code = 0;
    if (UsbLinkOpen(description.usbProductId, 0, 0, 2000, &handle, &code) != 1) {
        state.SkipWithError("cannot open the inverter");
        return;
    }
    usbkit::Kit* kit = inverter::UsbCoreKit();
    const std::vector<std::string> packets =
        inverter::UsbLinkPackets(2, inverter::UsbLinkFrame(1, inverter::UsbOnlyPayload("00", "0000", {})));
    const std::size_t answerPackets = 1;  // 61 bytes
    const double busSeconds = static_cast<double>((packets.size() + answerPackets) * 64 * 8) / kFullSpeedBitsPerSecond;
    char data[64];
    std::int32_t count = 0;
    bool ok = kit != nullptr;
    double linkSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        if (!ok) break;
        const auto t0 = Steady::now();
        for (int i = 0; i < kExchangesPerRound; ++i) ok &= BareExchange(*kit, device.UniqueId(), packets);
        const auto t1 = Steady::now();
        for (int i = 0; i < kExchangesPerRound; ++i)
            ok &= UsbLinkSendReceive_usb(handle, "00", "0000", "", 0, data, sizeof data, &count, &code) == 1;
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
    state.counters["bus_us"] = busSeconds * 1e6;
    state.counters["link_over_reference"] = link / (bare + busSeconds);
    UsbLinkClose(handle, &code);
}
BENCHMARK(UsbOnlyExchange)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return twr::bench::RunBenchmarksOnOwnUsbBus(argc, argv, "twr-usb-link-bench-XXXXXX");
}
