// regsvr: registers or unregisters an in-process server library.
//   regsvr [-u] [-s] LIBRARY
// Loads LIBRARY and calls its DllRegisterServer (or DllUnregisterServer with -u). -s prints
// nothing on success (failures are still reported on stderr).
// Exit codes: 0 done, 1 bad command line, 3 library not loaded, 4 entry point missing,
// 5 the entry point reported a failure.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/com/com.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [-u] [-s] LIBRARY\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    bool silent = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-u" || a == "/u") unregister = true;
        else if (a == "-s" || a == "/s") silent = true;
        else if (!a.empty() && a[0] == '-') return Usage();
        else if (library.empty()) library = a;
        else return Usage();
    }
    if (library.empty()) return Usage();
    // A bare file name means the file in the current folder, never one found on a search path.
    std::string path = library.find('/') == std::string::npos ? "./" + library : library;
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "regsvr: cannot load \"%s\": %s\n", library.c_str(), why ? why : "unknown reason");
        return 3;
    }
    using EntryFn = HRESULT (*)();
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "regsvr: \"%s\" was loaded, but the %s entry point was not found.\n", library.c_str(), entry);
        dlclose(handle);
        return 4;
    }
    CoInitialize(nullptr);
    HRESULT hr = fn();
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in \"%s\" failed. Return code was: 0x%08X\n", entry, library.c_str(),
                     static_cast<unsigned>(hr));
        return 5;
    }
    if (!silent) std::printf("%s in \"%s\" succeeded.\n", entry, library.c_str());
    return 0;
}
