/*
 * Reads the controller's CPU kind and the station behind each axis from shared binary data and
 * turns them into the sorted station lists of the host start. SplitSystemTable first arranges the
 * program's kind tables by slot, and ReadSharedSystemFiles then matches each axis's kind byte
 * against the slot codes. HostToolKind decides whether the bytes come from the block in memory or
 * from a file, so it, HostToolCode and DControllerFlag must be set before the call. Presence flags
 * and CPU kind are written along the way, the five lists together at the end.
 */
#include "app/host_system.h"

#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace twr::app {

HostSystemState hostSystemState;

namespace {

constexpr std::size_t kCpuKindOffset = 2;
// Axis i has its record at 805 + 6 * i, station number first and kind byte second: the third axis
// (i = 2) starts at 817.
constexpr std::size_t kAxisRecordsOffset = 805;
constexpr std::size_t kAxisRecordBytes = 6;

// The count fixes how many records are read; 0 marks a CPU kind that is not supported and ends the
// read.
int AxisCount(int cpuKind) {
    switch (cpuKind) {
    case 16:
    case 20: return 8;
    case 17:
    case 18:
    case 21: return 32;
    case 19:
    case 23: return 16;
    case 22: return 1;
    default: return 0;
    }
}

// The shared data's bytes: the block a newer host tool sent, or the file of the host's folder.
// A file that ends early reads as zeros; a block too short for a byte asked is a run-time error.
class SharedSystemData {
public:
    // False when the file does not exist (nothing is created).
    bool Load() {
        fromBlock_ = HostToolKind != 0;
        if (fromBlock_) {
            bytes_ = HostSystemBlock;
            return true;
        }
        const std::string folder = WorkFolder + HostToolCode;
        // A missing folder is raised and reported, while a missing file below just returns false
        // and ends in a silent 0.
        if (!text::FolderExists(folder)) vb::RaiseVbError(vb::VbErrPathNotFound);
        const std::string path = folder + (DControllerFlag ? "/svsystemD.bin" : "/svsystemH.bin");
        if (!text::FileExists(path)) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) vb::RaiseVbError(vb::VbErrPathFileAccess);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    int Byte(std::size_t offset) const {
        // Going through unsigned char keeps bytes above 127 positive, so station 200 does not
        // become -56.
        if (offset < bytes_.size()) return static_cast<unsigned char>(bytes_[offset]);
        if (fromBlock_) vb::RaiseVbError(vb::VbErrSubscript);
        return 0;
    }

private:
    bool fromBlock_ = false;
    std::string bytes_;
};

struct Axis {
    int station = 0;  // 0: no station on this axis, or dropped
    int slot = 0;
};

}  // namespace

// The sub-kind counts only for type 21: "21" with "2" gives slot 4, while "22" gives slot 2
// whatever its sub-kind.
int KindSlotOf(const std::string& typeCode, const std::string& subKind) {
    const std::string type = text::Trim(typeCode);
    if (type == "22") return 2;
    if (type == "24") return 5;
    if (type != "21") return 0;
    const std::string sub = text::Trim(subKind);
    if (sub == "0") return 1;
    if (sub == "1") return 3;
    if (sub == "2") return 4;
    if (sub == "3") return 6;
    return 0;
}

int StationKindOfSlot(int slot) {
    if (slot == 5) return 6;
    if (slot == 6) return 5;
    return slot;
}

KindSlotTables SplitSystemTable() {
    KindSlotTables t;
    for (const KindRecord& row : KindTable) {
        const int slot = KindSlotOf(row.typeCode, row.subKind);
        // Rows without a slot are skipped before the conversions. A sub-kind that is no number
        // makes stoi throw, which ReadSharedSystemFiles reports as a type mismatch.
        if (slot == 0) continue;
        const auto i = static_cast<std::size_t>(slot);
        t.names[i] = row.modelName;
        t.types[i] = static_cast<std::int16_t>(std::stoi(text::Trim(row.typeCode)));
        t.subKinds[i] = static_cast<std::int16_t>(std::stoi(text::Trim(row.subKind)));
        t.labels[i] = row.secondName;
    }
    for (const MultiAxisKindRecord& row : MultiAxisKindTable) {
        const int slot = KindSlotOf(row.typeCode, row.subKind);
        if (slot == 0) continue;
        t.codes[static_cast<std::size_t>(slot)] = text::Trim(HostStartMode == 1 ? row.hostKindCode : row.boardKindCode);
    }
    return t;
}

std::int16_t ReadSharedSystemFiles() {
    try {
        const KindSlotTables tables = SplitSystemTable();
        SharedSystemData data;
        const bool found = data.Load();
        const int cpuKind = found ? data.Byte(kCpuKindOffset) : 0;
        const int count = AxisCount(cpuKind);
        HostCpuKind = static_cast<std::int16_t>(count == 0 ? 0 : cpuKind);
        // The flags are cleared before the early return, so an unknown CPU kind leaves no station
        // kind marked from an earlier read.
        HostKindPresent.fill(0);
        if (count == 0) return 0;

        std::vector<Axis> axes(static_cast<std::size_t>(count));
        std::string replaced;
        for (int i = 0; i < count; ++i) {
            const std::size_t at = kAxisRecordsOffset + kAxisRecordBytes * static_cast<std::size_t>(i);
            const int station = data.Byte(at);
            const int kindByte = data.Byte(at + 1);
            const std::string kind = std::to_string(kindByte);
            int slot = 0;
            for (int s = 1; s <= 6; ++s) {
                // Codes are compared as text, and the lowest slot wins when two slots share a
                // code.
                if (kind == tables.codes[static_cast<std::size_t>(s)]) {
                    slot = s;
                    break;
                }
            }
            // For example, kind byte 9 on the third axis with no matching code becomes slot 1, and
            // "3" joins the list shown in message 0380.
            if (slot == 0 && kindByte >= 1 && kindByte <= 20) {
                // A kind this program does not know is taken as the first kind and reported.
                slot = 1;
                if (!replaced.empty()) replaced += ",";
                replaced += std::to_string(i + 1);
            }
            if (slot == 0) continue;  // no amplifier, or a kind byte beyond the known range
            HostKindPresent[static_cast<std::size_t>(StationKindOfSlot(slot))] = -1;
            axes[static_cast<std::size_t>(i)] = Axis{station, slot};
        }
        if (!replaced.empty()) ShowMessage("0380", replaced, kStyleExclamation, 0);

        // The stations in ascending order; of equal numbers the axis with the higher index first.
        const auto n = static_cast<std::size_t>(count);
        std::vector<std::string> stations(n), models(n), types(n), subKinds(n), labels(n);
        // A selection sort: each pass takes the lowest station left, and the <= lets a later axis
        // win a tie. Stations 3, 1, 3 come out as axis 2, axis 3, axis 1. Unused places at the end
        // stay empty strings.
        for (std::size_t p = 0; p < n; ++p) {
            std::size_t best = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (axes[i].station == 0) continue;
                if (best == n || axes[i].station <= axes[best].station) best = i;
            }
            if (best == n) break;
            const auto slot = static_cast<std::size_t>(axes[best].slot);
            stations[p] = std::to_string(axes[best].station);
            models[p] = tables.names[slot];
            types[p] = std::to_string(tables.types[slot]);
            subKinds[p] = std::to_string(tables.subKinds[slot]);
            labels[p] = tables.labels[slot];
            // Zero marks the axis as taken, the same value that means no station, so later passes
            // skip it.
            axes[best].station = 0;
        }
        // All five lists are complete before the first is replaced, so an exception above leaves
        // the previous lists as they were.
        HostStationList = std::move(stations);
        HostStationModels = std::move(models);
        HostStationTypes = std::move(types);
        HostStationSubKinds = std::move(subKinds);
        HostStationLabels = std::move(labels);
        return -1;
    } catch (const vb::VbError& e) {
        ReportFileError(e);
        return 0;
    } catch (const std::exception&) {
        ReportFileError(vb::VbError(vb::VbErrTypeMismatch));
        return 0;
    }
}

// The assignment changes the members in place, so the header's references to them stay valid.
void ResetHostSystem() { hostSystemState = {}; }

}  // namespace twr::app
