#include "bench_installation.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "platform/com/oleauto.h"
#include "platform/installation/installation.h"

namespace fs = std::filesystem;

namespace twr::bench {

TempInstallation::TempInstallation(const std::function<void(const fs::path& data)>& prepare) {
    std::string tmpl = (fs::temp_directory_path() / "twr-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    setenv("TWR_REGISTRY", (dir / "registry.db").c_str(), 1);
    setenv("TWR_SVCOMM_STATE", "", 1);  // nothing written to disk while measuring
    data = dir / "data";
    fs::copy(TWR_BENCH_DATA_DIR, data, fs::copy_options::recursive);
    // An installed data folder was written long before it is read: the copies get an older time,
    // so that the program does not take them for files changed a moment ago.
    const auto installed = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file()) fs::last_write_time(entry.path(), installed);
    if (prepare) prepare(data);
    setenv("TWR_MODELS_DIR", (data / "models").c_str(), 1);
    install::InstallationSettings settings;
    settings.dataFolder = data.string();
    settings.logFolder = (dir / "log").string();
    fs::create_directories(dir / "log");
    if (install::WriteInstallation(settings) != 0) std::abort();
    if (FAILED(CoInitialize(nullptr))) std::abort();
    for (const char* library : {"SvCommServer", "TsSvAut297"}) {
        const std::string path = std::string(TWR_BENCH_BUILD_DIR) + "/lib/lib" + library + ".so";
        void* h = dlopen(path.c_str(), RTLD_NOW);
        auto* entry = h ? reinterpret_cast<HRESULT (*)()>(dlsym(h, "DllRegisterServer")) : nullptr;
        if (!entry || FAILED(entry())) std::abort();
    }
}

void TempInstallation::OpenProgramLink(long systemCode) const {
    app::DataFolder = data.string() + "/";
    app::SpecialWorkFolder = app::DataFolder;
    app::IsOnline = true;
    LONG ret = -1;
    comm::OnlineComm->SetSimpleUsb(0, 1000, &ret);
    comm::OnlineComm->Open(systemCode, 1, &ret);
    comm::OfflineComm->Open(systemCode, 2, &ret);
    comm::SelectCurrentConnection();
}

TempInstallation::~TempInstallation() {
    CoUninitialize();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace twr::bench
