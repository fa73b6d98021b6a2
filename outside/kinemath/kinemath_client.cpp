#include "outside/kinemath/kinemath_client.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/state/state_resets.h"
#include "platform/text/vb_error.h"

namespace twr::kinemath {

namespace {

constexpr int kVbErrEntryNotFound = 453;  // Specified DLL function not found
constexpr const char* kLibraryName = "libKinemath.so";

void* library = nullptr;

std::vector<std::string> Candidates() {
    std::vector<std::string> paths;
    if (const char* named = std::getenv("TWR_KINEMATH"); named && *named) {
        // An explicit choice is the only one tried.
        paths.emplace_back(named);
        return paths;
    }
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const std::filesystem::path beside =
            std::filesystem::path(std::string(exe, static_cast<std::size_t>(n))).parent_path();
        paths.push_back((beside.parent_path() / "lib" / kLibraryName).string());
    }
#ifdef TWR_KINEMATH_BUILD_PATH
    paths.emplace_back(TWR_KINEMATH_BUILD_PATH);
#endif
    paths.emplace_back(kLibraryName);
    return paths;
}

void* Library() {
    if (library) return library;
    for (const std::string& path : Candidates()) {
        // A plain name goes to the loader's search; a path is tried only when the file is there.
        if (path.find('/') != std::string::npos && !std::filesystem::exists(path)) continue;
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library) return library;
    }
    throw vb::VbError(vb::VbErrFileNotFound, "File not found: Kinemath");
}

}  // namespace

void* Entry(const std::string& name) {
    void* entry = dlsym(Library(), name.c_str());
    if (!entry) throw vb::VbError(kVbErrEntryNotFound, "Can't find DLL entry point " + name + " in Kinemath");
    return entry;
}

void ResetKinemath() {
    if (library) dlclose(library);
    library = nullptr;
}

}  // namespace twr::kinemath

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_kinemath, twr::state::kRankOutside, "outside kinematics library",
                twr::kinemath::ResetKinemath)
