/*
 * Reads an item file of fixed-length records into four parallel lists and turns an item's
 * hexadecimal code into an item number. LoadMonitorItems chooses the file and the number of
 * entries, then fills the lists one record at a time through ReadMonitorItemRecord.
 * MonitorItemNumber shares no state with the load. Run-time errors end in a report inside
 * LoadMonitorItems, while ReadMonitorItemRecord lets them through to its caller.
 */
#include "params/monitor_items.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

// The item file of a single-amplifier monitor: on types 12 and 13 the model's second file when
// the current station is the one it describes.
std::string SingleItemFile() {
    const std::int16_t type = app::AmplifierType;
    if (type == 12 || type == 13) {
        // Type 13 takes the second file at station 0; type 12 takes it when the value gained from
        // StationChar equals the current station.
        const long long station = vb::CLng(vb::Val(comm::CurrentStationKey));
        const bool second = (type == 13 && station == 0) ||
                            (type == 12 && vb::CLng(vb::Val(app::HexLetterValue(app::StationChar))) == station);
        if (second) return app::MonitorItemFileI;
    }
    return app::MonitorItemFile;
}

}  // namespace

MonitorItemRecord ReadMonitorItemRecord(int fileNumber, std::int64_t recordNumber) {
    const std::string record = vb::ReadRecordBytes(fileNumber, recordNumber);
    // The fields take bytes 1-3, 4-38, 39-44 and 45; the last two of the 47 bytes are not used.
    return {text::RTrim(text::RecordField(record, 1, 3)), text::RTrim(text::RecordField(record, 4, 35)),
            text::RTrim(text::RecordField(record, 39, 6)), text::RTrim(text::RecordField(record, 45, 1))};
}

std::string MonitorItemNumber(const std::string& code, int position) {
    const std::string hex = text::Trim(code);
    // With at most three digits std::stoi cannot overflow. "1F" gives 31 + 1 = "32", while "G1" at
    // position 4 gives "5".
    const bool valid = !hex.empty() && hex.size() <= 3 && std::all_of(hex.begin(), hex.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    return std::to_string(valid ? std::stoi(hex, nullptr, 16) + 1 : position + 1);
}

std::int16_t LoadMonitorItems(LONG& size, std::int16_t& count, std::vector<std::string>& names,
                              std::vector<std::string>& units, std::vector<std::string>& codes,
                              std::vector<std::string>& flags, std::int16_t mode) {
    int file = 0;
    try {
        const bool online = app::IsOnline;
        if (mode == 0) {
            if (online) {
                LONG reported = 0;
                const LONG ret = comm::device::Monitor_GetMonitorDataSize(comm::CurrentComm.Get(), reported);
                // A result of -1 skips the checker. For any other result a 0 from the checker ends
                // the load before the lists or size change.
                if (ret != -1 && comm::CheckComResult(ret, "", nullptr, nullptr, nullptr, 0) == 0) return 0;
                size = reported;
            } else {
                app::ShowMessage("0221", "", app::kStyleInformation, 0);
            }
        }
        const std::string path =
            mode == 21 ? app::DataFolder + app::HostMonitorItemFile : app::SpecialWorkFolder + SingleItemFile();
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, kMonitorRecordLength, vb::OpenAccess::Read);
        const std::int64_t records = vb::RecordCount(file);
        // If the amplifier reports 10 items and the file holds 8, the lists get 11 entries and the
        // loop stops after 8, so entries 8 to 10 stay empty.
        std::int64_t wanted = (mode != 0 || !online) ? records : size;
        if (wanted < 0) wanted = 0;
        const std::size_t entries = static_cast<std::size_t>(wanted) + 1;
        names.assign(entries, {});
        units.assign(entries, {});
        codes.assign(entries, {});
        flags.assign(entries, {});
        std::int64_t read = 0;
        std::int64_t trailing = 0;
        for (std::int64_t j = 0; j < wanted && j < records; ++j) {
            MonitorItemRecord item = ReadMonitorItemRecord(file, j + 1);
            const auto at = static_cast<std::size_t>(j);
            codes[at] = std::move(item.code);
            names[at] = std::move(item.name);
            units[at] = std::move(item.unit);
            flags[at] = std::move(item.flag);
            // Length of the flagged run ending at this record: flags 0, 1, 0, 1, 1 leave 2, so
            // count becomes 5 - 2 = 3. A flagged item between shown ones still counts.
            trailing = flags[at] != "0" ? trailing + 1 : 0;
            ++read;
        }
        vb::Close(file);
        // Never more items than the file described: the window would ask the amplifier for
        // items without a code.
        count = static_cast<std::int16_t>(read - trailing);
        return -1;
    } catch (const vb::VbError& e) {
        // The file number is set before the open, so a failed open must not lead to a close. Lists
        // already resized keep what was read up to the error.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

}  // namespace twr::params
