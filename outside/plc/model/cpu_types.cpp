#include "outside/plc/model/cpu_types.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "outside/plc/model/protocol.h"

namespace twr::plc {

namespace protocol {

namespace {
constexpr const char* kNames[] = {
    "",        "open",     "initial",     "close",         "identify",     "range",        "check",
    "read",    "write",    "random-read", "random-write",  "blocks-read",  "blocks-write", "size",
    "clear",   "raw-send", "raw-receive", "field-execute", "field-result", "search",       "baud-rate",
    "password"};
constexpr const char* kStoreNames[] = {"file-parts-read", "file-parts-write", "initial-read", "initial-write",
                                       "comment-read",    "comment-write",    "memory-read",  "memory-write",
                                       "work-read",       "work-write",       "motion",       "unit-read",
                                       "unit-write",      "unit-command"};
constexpr const char* kProgramNames[] = {
    "program-read", "program-write",  "program-write-status", "run-write",      "run-write-table", "run-write-status",
    "program-size", "set-value-read", "set-value-write",      "parameter-read", "parameter-write", "micon"};
constexpr const char* kFileNames[] = {
    "file-list",   "file-write",        "file-copy", "file-delete", "file-attribute", "header-read", "header-write",
    "drive-erase", "drive-information", "job",       "folder",      "binary",         "footer-read", "drive-capacity"};
constexpr const char* kOperationNames[] = {
    "remote-operation", "remote-program",     "scan-time",    "program-list",  "keyword",
    "keyword-file",     "keyword32",          "registration", "drive-arrange", "system-change",
    "device-backup",    "memory-card",        "sfc-debug",    "sfc-status",    "unit-change",
    "random-run-write", "random-run-write-kd"};
static_assert(sizeof kOperationNames / sizeof *kOperationNames == kLastOperationCommand - kFirstOperationCommand + 1);
constexpr const char* kTraceNames[] = {"trace-read",     "trace-write",   "trace-regist",    "trace-run",
                                       "trace-status",   "trace-trigger", "trace-result",    "logging-write",
                                       "logging-regist", "logging-run",   "logging-trigger", "logging-delete"};
static_assert(sizeof kTraceNames / sizeof *kTraceNames == kLastTraceCommand - kFirstTraceCommand + 1);
constexpr const char* kCpuNames[] = {"cpu-identify",
                                     "clock-read",
                                     "clock-write",
                                     "error-read",
                                     "breakdown-read",
                                     "breakdown-clear",
                                     "status-read",
                                     "cpu-initial",
                                     "all-clear",
                                     "support-function",
                                     "power-units",
                                     "system-information",
                                     "regist-release",
                                     "offline-test",
                                     "offline-status",
                                     "remote-offline",
                                     "remote-offline-status",
                                     "device-operation",
                                     "device-operation-status",
                                     "program-monitor",
                                     "construction",
                                     "unit-information",
                                     "system-status",
                                     "unit-status"};
static_assert(sizeof kCpuNames / sizeof *kCpuNames == kLastCpuCommand - kFirstCpuCommand + 1);
constexpr const char* kPeripheryNames[] = {"loop-test",  "communication-test", "loop-monitor", "ether-turn",
                                           "ether-ping", "ether-error",        "status-log",   "field-enet",
                                           "board",      "general-controller"};
static_assert(sizeof kPeripheryNames / sizeof *kPeripheryNames == kLastPeripheryCommand - kFirstPeripheryCommand + 1);
static_assert(sizeof kNames / sizeof *kNames == kCommandCount + 1);
static_assert(sizeof kFileNames / sizeof *kFileNames == kLastCommand - kFirstFileCommand + 1);
static_assert(sizeof kStoreNames / sizeof *kStoreNames == kUnitCommand - kFirstStoreCommand + 1);
static_assert(sizeof kProgramNames / sizeof *kProgramNames == kMicon - kFirstProgramCommand + 1);
}  // namespace

std::string CommandName(int command) {
    if (command >= kFirstOperationCommand && command <= kLastOperationCommand)
        return kOperationNames[command - kFirstOperationCommand];
    if (command >= kFirstTraceCommand && command <= kLastTraceCommand) return kTraceNames[command - kFirstTraceCommand];
    if (command >= kFirstCpuCommand && command <= kLastCpuCommand) return kCpuNames[command - kFirstCpuCommand];
    if (command >= kFirstPeripheryCommand && command <= kLastPeripheryCommand)
        return kPeripheryNames[command - kFirstPeripheryCommand];
    if (command >= kFirstFileCommand && command <= kLastCommand) return kFileNames[command - kFirstFileCommand];
    if (command >= kFirstProgramCommand && command <= kMicon) return kProgramNames[command - kFirstProgramCommand];
    if (command >= kFirstStoreCommand && command <= kUnitCommand) return kStoreNames[command - kFirstStoreCommand];
    return command >= 1 && command <= kCommandCount ? kNames[command] : std::string();
}

int CommandNumber(const std::string& name) {
    for (int c = 1; c <= 0xFF; ++c)
        if (!name.empty() && name == CommandName(c)) return c;
    for (int c = kFirstTraceCommand; c <= kLastTraceCommand; ++c)
        if (!name.empty() && name == CommandName(c)) return c;
    for (int c = kFirstCpuCommand; c <= kLastCpuCommand; ++c)
        if (!name.empty() && name == CommandName(c)) return c;
    return 0;
}

}  // namespace protocol

std::uint32_t CpuType::Count(DeviceCode code) const {
    for (const auto& r : ranges)
        if (r.code == code) return r.count;
    return 0;
}

namespace {

std::uint32_t Number(const nlohmann::json& value, const std::string& what) {
    if (value.is_number_unsigned()) return value.get<std::uint32_t>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        char* end = nullptr;
        const unsigned long v = std::strtoul(text.c_str(), &end, 0);
        if (!text.empty() && *end == '\0' && v <= 0xFFFFFFFFul) return static_cast<std::uint32_t>(v);
    }
    throw std::runtime_error(what + ": not a number");
}

}  // namespace

std::vector<CpuType> LoadCpuTypes(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    std::vector<CpuType> types;
    for (const auto& entry : doc.at("cpus")) {
        CpuType t;
        t.type = Number(entry.at("type"), path + ": type");
        t.name = entry.at("name").get<std::string>();
        t.initialExchange = entry.value("initialExchange", false);
        t.tracePattern = entry.value("tracePattern", 1);
        for (const auto& [name, count] : entry.at("devices").items()) {
            const DeviceKind* kind = FindDeviceKind(name);
            const std::uint32_t n = Number(count, path + ": " + name);
            if (!kind || n > 65535) throw std::runtime_error(path + ": device " + name + " unknown or above 65,535");
            t.ranges.push_back(
                {kind->code, static_cast<std::uint8_t>(kind->widthClass), static_cast<std::uint16_t>(n)});
        }
        if (entry.contains("extendedCode"))
            for (const auto& word : entry.at("extendedCode"))
                t.extendedCode.push_back(static_cast<std::uint16_t>(Number(word, path + ": extendedCode") & 0xFFFF));
        for (const auto& c : entry.at("commands")) {
            const int number = protocol::CommandNumber(c.get<std::string>());
            if (number == 0) throw std::runtime_error(path + ": unknown command " + c.get<std::string>());
            t.commands.insert(number);
        }
        types.push_back(std::move(t));
    }
    return types;
}

std::string PlcDataFolder() {
    // The installed data folder beside the program or library that holds this code (followed
    // through links, as the install folder links the libraries).
    Dl_info info{};
    std::string self;
    if (::dladdr(reinterpret_cast<void*>(&PlcDataFolder), &info) != 0 && info.dli_fname) self = info.dli_fname;
    std::error_code ec;
    const auto real = std::filesystem::canonical(self.empty() ? "/proc/self/exe" : self, ec);
    if (!ec) {
        const auto installed = real.parent_path() / "../share/twr/data/plc";
        if (std::filesystem::exists(installed / "cpus.json")) return installed.lexically_normal().string();
    }
    return TWR_SOURCE_PLC_DATA_DIR;
}

std::string DefaultCpuTypesPath() {
    if (const char* p = std::getenv("TWR_PLC_CPUS"); p && *p) return p;
    return PlcDataFolder() + "/cpus.json";
}

const std::vector<CpuType>& DefaultCpuTypes() {
    static std::once_flag once;
    static std::vector<CpuType> types;
    std::call_once(once, [] { types = LoadCpuTypes(DefaultCpuTypesPath()); });
    return types;
}

const CpuType* FindCpuType(const std::vector<CpuType>& types, std::uint32_t type) {
    for (const auto& t : types)
        if (t.type == type) return &t;
    return nullptr;
}

}  // namespace twr::plc
