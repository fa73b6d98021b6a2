// A second client process of the monitoring channel: opens channels to a PLC and holds them.
//   plc_monitor_client COUNT HOST MARK HOLD [DEVICE]
// Opens COUNT channels to HOST (the model's loopback network), writes "<opened> <slots...>" and,
// with DEVICE, "value <v>" (a read of the device monitored on the first channel) to MARK (whole,
// by a rename), then waits (at most 60 s) until the file HOLD exists and closes them.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plc_middleware/module_state.h"
#include "plc_middleware/monitoring_channel.h"
#include "plc_middleware/record_copies.h"

int main(int argc, char** argv) {
    using namespace twr::plcmw;
    if (argc < 5) return 2;
    ModuleStart();
    const int count = std::atoi(argv[1]);
    const std::string host = argv[2];
    const std::u16string wide(host.begin(), host.end());
    tagSTIECMOPEN open{};
    open.lCpuType = 0x41;
    open.lProtocolType = 100;
    open.lTimeOut = 2000;
    open.lpcwszHostAddress = wide.c_str();
    LibraryOpenRecord record;
    if (OpenRecordToLibrary(open, record) != 1) return 3;
    std::vector<std::unique_ptr<MonitoringChannel>> channels;
    std::string text;
    for (int i = 0; i < count; ++i) {
        auto channel = std::make_unique<MonitoringChannel>();
        if (channel->Open(record.Record(), record.HostText(), 10, 0, 1, PlcTransientPath{}, 0) != 0) break;
        text += " " + std::to_string(channel->SlotIndex());
        channels.push_back(std::move(channel));
    }
    text = std::to_string(channels.size()) + text + "\n";
    if (argc > 5 && !channels.empty()) {
        const std::string device = argv[5];
        MonitoringChannel& first = *channels.front();
        std::int32_t code = first.Register(1, device.c_str(), device.size() + 1, 2);
        if (code == 0) code = first.Start();
        std::uint32_t value = 0, n = 0;
        std::int32_t condition = 0, step = 0;
        for (int waited = 0; code == 0 && waited < 20000; waited += 5) {
            if (first.Read(n, condition, step, &value, 1) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        code = first.Read(n, condition, step, &value, 1);
        text += code == 0 ? "value " + std::to_string(value) + "\n" : "code " + std::to_string(code) + "\n";
    }
    const std::string mark = argv[3];
    std::ofstream(mark + ".part") << text;
    std::filesystem::rename(mark + ".part", mark);
    for (int waited = 0; waited < 60000 && !std::filesystem::exists(argv[4]); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    channels.clear();
    ModuleExit();
    return 0;
}
