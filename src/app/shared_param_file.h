// The parameter image shared with a host engineering tool in host-start mode 1: 32 station blocks
// of 480 bytes, each 239 parameter words (high byte first) and two bytes of the station's special
// code. A host tool of generation 0 (HostToolKind 0) keeps it as the file "svparaH.bin" in
// WorkFolder + HostToolCode; the newer generations send it as HostParamImage. Also the host
// project's station lists and the host-mode flags the parameter windows share. GUI thread only.
//
// The image belongs to the host tool: no operation creates the file or extends the image, and a
// station block beyond its end is an error. Every operation claims HostTransferBusy while it runs.
// After a write of parameter words a generation-0 host's launcher window gets the notice; the
// newer generations get the image back from the window that changed it (SendHostReply).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace twr::vb {
struct VbError;
}

namespace twr::app {

constexpr int kSharedStationBlockBytes = 480;
constexpr int kSharedParamWordCount = 241;  // entries 0..240; a block fills 0..239

// The stations the board scan found behind the motion board (host-start mode 2), as parallel
// lists like the host project's: axis number text, model text, amplifier type, sub-kind, label.
struct BoardAxisListSet {
    std::vector<std::string> axisNumbers;
    std::vector<std::string> models;
    std::vector<std::string> types;
    std::vector<std::string> subKinds;
    std::vector<std::string> labels;
};

// Host start with per-station special data sets (SpecialSetActive): per station key the work
// folder of its set (ending with "/"), the set's number and its model name.
struct SpecialStationEntry {
    // Entries are written {key, folder} or with the set's number and name as well.
    SpecialStationEntry(std::string key_ = {}, std::string workFolder_ = {}, std::int16_t specialNumber_ = 0,
                        std::string specialName_ = {})
        : key(std::move(key_)),
          workFolder(std::move(workFolder_)),
          specialNumber(specialNumber_),
          specialName(std::move(specialName_)) {}
    std::string key;
    std::string workFolder;
    std::int16_t specialNumber;  // 0: the station uses the standard data
    std::string specialName;     // model name of the special data set
    // The host station list's type and sub-kind texts, the set's model code, the set's folder
    // (ending with "/") and the version text of its "VERSION_TOKU.dat".
    std::string typeText;
    std::string subKindText;
    std::string modelCode;
    std::string sourceFolder;
    std::string versionText;
};

// Host start: the distinct special data sets in use, one entry per set number, with the work
// folder of the first station using it (ending with "/").
struct SpecialSetEntry {
    std::string typeText;  // amplifier type code
    std::string unitText;  // unit code
    std::int16_t specialNumber = 0;
    std::string workFolder;
};

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (sharedParamFileState = {}).
struct SharedParamFileState {
    // The host tool's code: names its folder under WorkFolder and its launcher window.
    std::string HostToolCode;
    // The image as sent by a host tool of generation 1 or 2 (one byte per char).
    std::string HostParamImage;
    // 1 while a transfer of the shared image runs; a second one is refused with message "0314".
    std::int32_t HostTransferBusy = 0;
    // One station's words as four upper-case hexadecimal digits, or, between the conversions of the
    // parameter model, its value texts.
    std::array<std::string, kSharedParamWordCount> SharedParamWords{};
    // Set when parameters were edited in host mode and not yet committed to the host tool.
    bool ParamsEdited = false;
    // The stations of the host project, parallel lists: station number text (blank for an empty
    // entry), amplifier type and sub-kind of the station as decimal texts.
    std::vector<std::string> HostStationList;
    std::vector<std::string> HostStationTypes;
    std::vector<std::string> HostStationSubKinds;
    // Model (kind) text of each host station, parallel to HostStationList.
    std::vector<std::string> HostStationModels;
    // Label (second name of the kind) of each host station, parallel to HostStationList.
    std::vector<std::string> HostStationLabels;
    // The parameter-block setting (PA19) of each host station, by station number - 1.
    std::array<std::string, 32> StationBlockSettings{};
    // Position in the station list of the station a host command or the project tree made current;
    // -1 when the requested station is not listed.
    std::int16_t HostStationIndex = 0;
    BoardAxisListSet BoardAxisList;
    std::vector<SpecialStationEntry> SpecialStationTable;
    std::vector<SpecialSetEntry> SpecialSetList;
};
extern SharedParamFileState sharedParamFileState;

// The record's members by their own names.
inline std::string& HostToolCode = sharedParamFileState.HostToolCode;
inline std::string& HostParamImage = sharedParamFileState.HostParamImage;
inline std::int32_t& HostTransferBusy = sharedParamFileState.HostTransferBusy;
inline std::array<std::string, kSharedParamWordCount>& SharedParamWords = sharedParamFileState.SharedParamWords;
inline bool& ParamsEdited = sharedParamFileState.ParamsEdited;
inline std::vector<std::string>& HostStationList = sharedParamFileState.HostStationList;
inline std::vector<std::string>& HostStationTypes = sharedParamFileState.HostStationTypes;
inline std::vector<std::string>& HostStationSubKinds = sharedParamFileState.HostStationSubKinds;
inline std::vector<std::string>& HostStationModels = sharedParamFileState.HostStationModels;
inline std::vector<std::string>& HostStationLabels = sharedParamFileState.HostStationLabels;
inline std::array<std::string, 32>& StationBlockSettings = sharedParamFileState.StationBlockSettings;
inline std::int16_t& HostStationIndex = sharedParamFileState.HostStationIndex;
inline BoardAxisListSet& BoardAxisList = sharedParamFileState.BoardAxisList;
inline std::vector<SpecialStationEntry>& SpecialStationTable = sharedParamFileState.SpecialStationTable;
inline std::vector<SpecialSetEntry>& SpecialSetList = sharedParamFileState.SpecialSetList;

// The report of a file routine's run-time error: message "0012" with the number, a line break
// and the description for the file errors 52, 61 to 71, 75 and 76; else "0039" with the number.
void ReportFileError(const vb::VbError& error);

// The path of "svparaH.bin".
std::string SharedParameterFilePath();
// `length` bytes at byte `offset` of the shared data: "svparaH.bin" for a host tool of generation
// 0, else HostParamImage. The station block holding `offset` must lie wholly within the data, else
// VbError `shortError` (the callers' reports differ by it); a missing file raises 53. Nothing is
// changed. Raises to the caller, who holds HostTransferBusy.
std::string ReadSharedImageBytes(std::int64_t offset, int length, int shortError);
// Writes `bytes` at byte `offset` of the shared data; `blockOffset` is the start of the station
// block they belong to, which must lie wholly within the data (else `shortError`). A missing file
// raises 53 and is never made; the image is never extended.
void WriteSharedImageBytes(std::int64_t offset, const std::string& bytes, std::int64_t blockOffset, int shortError);
// Station block (station 1..32) into SharedParamWords 0..239. -1; 0 after message "0314" (a
// transfer runs), "0012" (file errors, a missing file or a block beyond the image's end
// included) or "0039" (other run-time errors).
std::int16_t ReadSharedParameterFile(std::int16_t station);
// SharedParamWords 0..238 into bytes 0..477 of the station's block (a longer word gives its last
// four digits; bytes 478 and 479 stay). Results and messages as for the read; a generation-0
// host's launcher window is told after the write.
std::int16_t WriteSharedParameterFile(std::int16_t station);
// One parameter word of a station: group is the row of ParamGroupTable (0..10), number the
// parameter from 1, valueText the word's hexadecimal digits (four; of eight, the last four). The
// host-only groups (PG, PH, PJ) are not in the image: -1 without writing. Results, messages and
// the notice as for WriteSharedParameterFile; a parameter the group does not have is "0039".
std::int16_t WriteSharedParameter(std::int16_t station, std::int16_t group, std::int16_t number,
                                  const std::string& valueText);
// StationBlockSettings from word 18 of all 32 blocks. Leaves HostTransferBusy as it found it (it
// also runs inside another transfer). -1; 0 after "0012" or "0039".
std::int16_t ReadSharedParameterRecords();
// The special codes of several stations into bytes 478 (codes[i][0]) and 479 (codes[i][1]) of
// their blocks, each a decimal text 0..255: the stations of HostStationList up to its first empty
// entry (hostListFlag), else those of `stations` up to the first of value 0. Returns silently
// while another transfer runs; no notice.
void WriteSharedStationBlocks(const std::vector<std::string>& stations,
                              const std::vector<std::array<std::string, 2>>& codes, bool hostListFlag);

void ResetSharedParamFile();

}  // namespace twr::app
