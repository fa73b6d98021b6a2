#include "app/shared_station_regions.h"

#include "app/shared_param_file.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

std::int64_t RegionOffset(std::int16_t station) {
    if (station < 1 || station > kSharedStationCount) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::int64_t>(station - 1) * kSharedStationBlockBytes;
}

}  // namespace

std::string ReadSharedStationRegion(std::int16_t station) {
    return ReadSharedImageBytes(RegionOffset(station), kSharedStationBlockBytes, vb::VbErrSubscript);
}

void WriteSharedStationRegion(std::int16_t station, const std::string& region) {
    const std::int64_t offset = RegionOffset(station);
    if (region.size() != static_cast<std::size_t>(kSharedStationBlockBytes)) vb::RaiseVbError(5);
    WriteSharedImageBytes(offset, region, offset, vb::VbErrSubscript);
}

}  // namespace twr::app
