#include "app/shared_station_regions.h"

#include <filesystem>

#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::app {

namespace {

std::int64_t RegionOffset(std::int16_t station) {
    if (station < 1 || station > kSharedStationCount) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::int64_t>(station - 1) * kSharedStationBlockBytes;
}

// Opens the shared file for `access`; the region must lie within it. Closed again on a failure.
int OpenSharedFile(std::int64_t offset, vb::OpenAccess access) {
    const int file = vb::FreeFile();
    vb::Open(SharedParameterFilePath(), vb::OpenMode::Binary, file, 0, access);
    if (vb::Lof(file) < offset + kSharedStationBlockBytes) {
        vb::Close(file);
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return file;
}

}  // namespace

std::string ReadSharedStationRegion(std::int16_t station) {
    const std::int64_t offset = RegionOffset(station);
    if (HostToolKind != 0) {
        if (static_cast<std::int64_t>(HostParamImage.size()) < offset + kSharedStationBlockBytes)
            vb::RaiseVbError(vb::VbErrSubscript);
        return HostParamImage.substr(static_cast<std::size_t>(offset), kSharedStationBlockBytes);
    }
    const int file = OpenSharedFile(offset, vb::OpenAccess::Read);
    std::string region(kSharedStationBlockBytes, '\0');
    try {
        vb::Get(file, offset + 1, region);
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return region;
}

void WriteSharedStationRegion(std::int16_t station, const std::string& region) {
    const std::int64_t offset = RegionOffset(station);
    if (region.size() != static_cast<std::size_t>(kSharedStationBlockBytes)) vb::RaiseVbError(5);
    if (HostToolKind != 0) {
        if (static_cast<std::int64_t>(HostParamImage.size()) < offset + kSharedStationBlockBytes)
            vb::RaiseVbError(vb::VbErrSubscript);
        HostParamImage.replace(static_cast<std::size_t>(offset), region.size(), region);
        return;
    }
    // The write never makes the file: a missing one is an error as for the read.
    if (!std::filesystem::exists(SharedParameterFilePath())) vb::RaiseVbError(53);
    const int file = OpenSharedFile(offset, vb::OpenAccess::ReadWrite);
    try {
        vb::Put(file, offset + 1, region);
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

}  // namespace twr::app
