#include "outside/plc/install.h"

#include <cstdio>
#include <filesystem>

#include <fstream>

#include "outside/plc/abi/plc_simulator_programs.h"
#include "outside/plc/model/cpu_types.h"
#include "outside/plc/plccomm/plccomm.h"
#include "platform/registry/registry.h"

namespace twr::plc {

namespace fs = std::filesystem;
using reg::Hive;

const std::vector<PlcComponent>& PlcComponents() {
    static const std::vector<PlcComponent> components = {
        {"Communication",
         "CommunicationName",
         kCommunicationName,
         "Communication",
         {kCommunicationFile, "libtwr_plc_abi.so"}},
        {"CodeGenerator",
         "CodeGeneratorName",
         "plcconv.so",
         "CodeGenerator",
         {"plcconv2.so", "plcconvKD2.so", "libtwr_plc_abi.so"}},
        {"Compiler",
         "CompilerName",
         "plccompiler.so",
         "Compiler",
         {"plccompiler.so", "libtwr_plc_abi.so", "libtwr_platform_com.so"}},
        {"ProductDataBase",
         "ProductDataBaseName",
         "plcprodb.so",
         "ProductDataBase",
         {"plcprodb.so", "libtwr_plc_abi.so", "libtwr_platform_com.so"},
         {"products.json", "Cputype.esp", "LdrModels.txt", "DefPrmKHnN",  "DefPrmKHnA",   "DefPrmKHnU", "DefPrmKD0",
          "DefPrmKD0N",    "DefPrmKD1",   "DefPrmKD2C",    "DefPrmKD1S",  "DefPrmKD1N",   "DefPrmKD2N", "DefPrmKB",
          "DefPrmKCn",     "DefPrmKC00",  "DefPrmKCnUD",   "DefPrmKC00U", "DefPrmKCnUDE", "DefPrmKF02", "DefPrmKFn"}},
        {"ProjectDataBase",
         "ProjectDataBaseName",
         "plcprojdb.so",
         "ProjectDataBase",
         {"plcprojdb.so", "libtwr_plc_abi.so"}},
        {"SharedMemory", "SharedMemoryName", "plcshmem", "SharedMemory", {"plcshmem"}},
        {"MonitoringLogger", "MonitoringLoggerName", "plcmonlog", "Monitoring", {"plcmonlog"}},
    };
    return components;
}

namespace {

// The own simulator product in "QSM/" of the install folder: its program in each CPU data folder,
// its communication manager in "Common/", the product's keys, and the middleware's CPU
// information file with one record (kind 0, version 9.0 or later) per supported CPU type.
LONG InstallSimulatorProduct(const fs::path& root, const fs::path& library,
                             const std::vector<std::pair<std::string, DWORD>>& cpus, std::string* error) {
    const auto fail = [&](LONG code, const std::string& what) {
        if (error) *error = what;
        return code;
    };
    std::error_code ec;
    const fs::path product = root / "QSM";
    const std::pair<const char*, const char*> programs[] = {
        {"KHCPU", "qsmsim"}, {"KBCPU", "qsmsim"}, {"KDCPU", "qsmsim"}, {"KCNCPU", "qsmsim"}, {"Common", "qsmcomm"}};
    for (const auto& [folder, file] : programs) {
        fs::create_directories(product / folder, ec);
        if (ec) return fail(ERROR_PATH_NOT_FOUND, (product / folder).string() + ": " + ec.message());
        if (!fs::exists(library / file)) continue;  // not built yet
        fs::remove(product / folder / file, ec);
        fs::create_symlink(library / file, product / folder / file, ec);
        if (ec) return fail(ERROR_WRITE_FAULT, (product / folder / file).string() + ": " + ec.message());
    }
    LONG r = reg::SetString(Hive::LocalMachine, kQsmCurrentVersionKey, "InstallPath", product.string() + "/");
    if (r == ERROR_SUCCESS) r = reg::SetDword(Hive::LocalMachine, kQsmCurrentVersionKey, "MajorVersion", 9);
    if (r == ERROR_SUCCESS) r = reg::SetString(Hive::LocalMachine, kQsmCurrentVersionKey, "MinorVersion", "20");
    for (const char* value : {"KHSimulator", "KCSimulator", "KDSimulator", "KCnSimulator"})
        if (r == ERROR_SUCCESS) r = reg::SetString(Hive::LocalMachine, kQsmExeKey, value, "qsmsim");
    for (const char* value : {"CommunicationManager", "KDCommunicationManager", "KCnCommunicationManager"})
        if (r == ERROR_SUCCESS) r = reg::SetString(Hive::LocalMachine, kQsmExeKey, value, "qsmcomm");
    if (r != ERROR_SUCCESS) return fail(r, "simulator product registry values");
    std::ofstream info(root / "Communication" / kQsmCpuInfoFile, std::ios::binary | std::ios::trunc);
    info << "// type, code, target, kind, value, CPU name, -, represented, representing name, major, minor, port\n";
    for (const auto& [name, type] : cpus)
        info << "0x" << std::hex << type << ",0x" << type << std::dec << "," << name << ",0,0," << name
             << ",0,0,,9,0,0\n";
    info.flush();
    return info ? ERROR_SUCCESS : fail(ERROR_WRITE_FAULT, kQsmCpuInfoFile);
}

}  // namespace

LONG InstallPlcMiddleware(const std::string& installFolder, const std::string& libraryFolder, std::string* error) {
    const auto fail = [&](LONG code, const std::string& what) {
        if (error) *error = what;
        return code;
    };
    std::error_code ec;
    const fs::path root = fs::absolute(installFolder, ec);
    if (installFolder.empty() || ec) return fail(ERROR_INVALID_PARAMETER, "no install folder");
    const fs::path library = fs::absolute(libraryFolder, ec);
    const fs::path data = PlcDataFolder();
    for (const auto& c : PlcComponents()) {
        const fs::path folder = root / c.folder;
        fs::create_directories(folder, ec);
        if (ec) return fail(ERROR_PATH_NOT_FOUND, folder.string() + ": " + ec.message());
        const auto place = [&](const fs::path& from, const char* file) {
            const fs::path target = from / file;
            if (!fs::exists(target)) return true;  // a piece not built yet
            const fs::path link = folder / file;
            fs::remove(link, ec);
            fs::create_symlink(target, link, ec);
            return !ec;
        };
        for (const char* file : c.files)
            if (!place(library, file)) return fail(ERROR_WRITE_FAULT, (folder / file).string() + ": " + ec.message());
        for (const char* file : c.dataFiles)
            if (!place(data, file)) return fail(ERROR_WRITE_FAULT, (folder / file).string() + ": " + ec.message());
    }
    std::string installPath = root.string();
    if (installPath.back() != '/') installPath += '/';
    const auto set = [&](const std::string& key, const std::string& name, const std::string& text) {
        return reg::SetString(Hive::LocalMachine, key, name, text);
    };
    LONG r = set(kPlcCurrentVersionKey, "InstallPath", installPath);
    for (const auto& c : PlcComponents())
        if (r == ERROR_SUCCESS) r = set(std::string(kPlcBaseKey) + "\\" + c.key, c.value, c.storedName);
    if (r != ERROR_SUCCESS) return fail(r, "registry values");
    // The numbered lists, written anew.
    const auto list = [&](const char* name, const std::vector<std::pair<std::string, DWORD>>& entries) {
        const std::string key = std::string(kPlcCurrentVersionKey) + "\\" + name;
        reg::DeleteTree(Hive::LocalMachine, key);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            char number[24];
            std::snprintf(number, sizeof number, "%04zu", i);
            const std::string entry = key + "\\" + number;
            LONG e = reg::SetString(Hive::LocalMachine, entry, "Name", entries[i].first);
            if (e == ERROR_SUCCESS) e = reg::SetDword(Hive::LocalMachine, entry, "Type", entries[i].second);
            if (e != ERROR_SUCCESS) return e;
        }
        return ERROR_SUCCESS;
    };
    std::vector<std::pair<std::string, DWORD>> cpus;
    try {
        for (const auto& t : DefaultCpuTypes()) cpus.emplace_back(t.name, t.type);
    } catch (const std::exception& e) {
        return fail(ERROR_FILE_NOT_FOUND, e.what());
    }
    r = list("SupportCPU", cpus);
    if (r == ERROR_SUCCESS)
        r = list("SupportProtocol", {{"Loopback network (model)", static_cast<DWORD>(kNetworkProtocolType)}});
    if (r != ERROR_SUCCESS) return fail(r, "supported CPU and protocol lists");
    return InstallSimulatorProduct(root, library, cpus, error);
}

}  // namespace twr::plc
