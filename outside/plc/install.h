// The installation of the PLC middleware's outside pieces: the install folder with its component
// folders, the own libraries and programs linked into them, and the registry values under
// HKEY_LOCAL_MACHINE "SOFTWARE\KORVANE\PlexaTessel" that locate them. Used by the tool
// twr_plc_install (and so by scripts/run) and by the tests, so both describe one installation.
#pragma once
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::plc {

inline constexpr const char* kPlcBaseKey = "SOFTWARE\\KORVANE\\PlexaTessel";
inline constexpr const char* kPlcCurrentVersionKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion";

// One component: its key under the base key, the value naming its file, the stored file name, its
// folder in the install folder, the files (as built) linked into that folder, and the files of the
// PLC data folder linked there.
struct PlcComponent {
    const char* key;
    const char* value;
    const char* storedName;
    const char* folder;
    std::vector<const char*> files;
    std::vector<const char*> dataFiles = {};
};
const std::vector<PlcComponent>& PlcComponents();

// Lays out `installFolder` (created when missing), links the files the library folder holds into
// the component folders (replacing older links), and writes the registry values: "InstallPath"
// (ending in "/"), every "...Name" value (also for a library not built yet), the supported CPU types
// and protocol types. A fault: its error number, with `error` saying what failed.
LONG InstallPlcMiddleware(const std::string& installFolder, const std::string& libraryFolder,
                          std::string* error = nullptr);

}  // namespace twr::plc
