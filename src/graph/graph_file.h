// Graph files (*.gpf) and the CSV export of the record on display, without Qt.
//
// A graph file keeps one recording with everything needed to show it again without the
// amplifier: the kind ("GRAPH2_FILE" two analog channels, "GRAPH3_FILE" three), the amplifier
// type, the captions and axis labels, the trigger, the channel choices, the Y-scale captions and
// choice lists, the samples, the offsets and cursors (three-channel files), the tuning values,
// the evaluation settings, the drawing size and the amplifier sub-kind. It is written in the list
// form of the run-time layer (vb::WriteLine, vb::InputItem): plain lines and comma-separated
// items, "." as the decimal point whatever the locale.
//
// A file is read whole into a GraphFileRecord and checked item by item before anything on screen
// changes: a file that breaks a rule is refused as a whole.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::graph {

// The longest record the program records and reads back (samples of one channel).
// A text file opened for input under a free file number, closed when the read ends, however it
// ends.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int Number() const { return number_; }

private:
    int number_;
};

inline constexpr std::int32_t kMaxRecordSamples = 51200;

// -1 after the last graph-file read succeeded (the File menu clears it before a read and tests
// it afterwards).
extern bool FileDataLoaded;
// The caption of the graph window's file-name label before a File-menu open; restored when the
// file is not loaded.
extern std::string PrevGraphFileName;
// 0 the file read was of the connected amplifier; 1 of another one, accepted by the user; 2 the
// user declined it.
extern std::int16_t GraphFileMismatch;

// The text after the last "/" or "\" of a path (the whole path when it has neither).
std::string FileNameOfPath(const std::string& path);

// True when the path ends in ".csv" in any letter case (the export is written, not a graph file).
bool IsCsvPath(const std::string& path);

// The window texts stored with a record.
struct GraphFileTexts {
    // Graph window: txtHardName and lblHardName2; simulation graph: the channel boxes cboCH(0..1).
    std::string machineName, ampName;
    std::array<std::string, 3> chCaption, chAxis;          // LblCh(0..2), lblCHJK(0..2)
    std::array<std::string, 4> digCaption, digAxis;        // LblDigital(0..3), LblDigJK(0..3)
    std::array<std::string, 2> trigCaption;                // lblTrig(0..1)
    std::string trigAxis;                                  // LblTrgJK
    std::array<std::string, 3> scaleCaption;               // LblChScl(0..2)
    std::array<std::vector<std::string>, 3> scaleChoices;  // the lists of CmbYDiv(0..2)
    std::string motorTypeName;                             // the window's m_sMotorTypeName
    std::string samplingCaption;                           // lblSampling(2) (the CSV export only)
};

// One recording as a graph file holds it.
struct GraphFileRecord {
    std::string kind;           // "GRAPH2_FILE" or "GRAPH3_FILE"
    std::int16_t ampType = 10;  // line 1 (10 for a first line without a comma)
    std::string extra;          // after the second comma of line 1: "1" multi-axis
    std::int16_t subKind = 0;   // of the sub-kind line
    std::int16_t specialFlag = 0;
    bool headComma = false;  // line 1 held a comma (the sub-kind line was looked for)
    std::int32_t count = 0;  // samples
    GraphFileTexts texts;
    bool axisLabels = false;  // the caption lines are followed by axis-label lines

    bool trigUp = true;
    std::int16_t trigSrc = -1;
    bool trigLev = false;
    double trigLevVal = 0;
    std::int16_t trigPos = -1;
    std::int16_t graphTrigPos = -1;
    std::array<std::int16_t, 3> aChSel{-1, -1, -1};
    std::array<std::int16_t, 4> dChSel{-1, -1, -1, -1};

    std::vector<double> timeSum;
    std::array<std::vector<double>, 3> ach;
    std::array<std::vector<std::int16_t>, 4> dch;

    // Three-channel files of the graph window: offsets, motor type and cursors.
    bool hasCursorGroup = false;
    std::array<std::int16_t, 3> aOffset{};
    bool cursorBtn = false;
    std::int16_t cursorSelCh = 0;
    std::int16_t cursorSelHV = 0;
    std::array<std::int32_t, 2> cursorPosH{}, cursorPosV{};
    bool chainHOn = true, chainVOn = true;

    // The groups a file may end before.
    bool hasTuning = false;
    std::array<std::string, 15> tuning;
    bool hasEvaluation = false;
    std::int16_t seiteiNo = -1;
    std::int32_t seiteiP = 0, seiteiV = 0;
    std::int16_t overSNo = -1;
    std::int32_t overST = 0;
    bool hasSize = false;
    std::int32_t sizeH = 0, sizeW = 0;

    bool ThreeChannels() const;
    // Analog channels the file holds (2 or 3).
    int AnalogChannelCount() const { return ThreeChannels() ? 3 : 2; }
};

// The tuning items written with "." as the decimal point (RSP, GD2, PG1, PG2, VG2, VIC, VRF1,
// VRF2).
inline constexpr std::array<int, 8> kDecimalTuningItems{1, 4, 5, 6, 7, 8, 13, 14};

// Writes a record as a graph file for window mode 0 (graph window) or 1 (simulation graph) under
// an open output file number. The tuning texts are written with "." as the decimal point.
void WriteGraphFile(int fileNumber, const GraphFileRecord& record, std::int16_t windowMode);

// Writes the CSV export of a record (window mode 1 writes nothing). `labels` is block "6101" of
// the screen texts numbered from 1; `multiAxis` adds the axis-label row of a three-channel record.
void WriteGraphCsv(int fileNumber, const GraphFileRecord& record, std::int16_t windowMode,
                   const std::vector<std::string>& labels, bool multiAxis);

enum class GraphFileReadResult {
    Read,          // the record holds the whole file
    NotGraphFile,  // line 1 names neither kind
    Broken,        // an item missing, of the wrong form, or out of its range; or no samples
};

// The longest graph file window mode 0 or 1 can read: kMaxRecordSamples sample lines of the
// window's channels (the time and its analog and digital channels, each item with its separator
// at most 32 bytes: the written form takes at most 23) and room for the other lines.
std::int64_t LargestGraphFileBytes(std::int16_t windowMode);

// Reads the graph file at `path` for window mode 0 or 1 into `record` (left partly filled when
// the result is not Read). What is not a regular file, or is longer than LargestGraphFileBytes,
// is Broken before it is opened. A file that cannot be opened or read raises its VbError.
GraphFileReadResult ReadGraphFile(const std::string& path, std::int16_t windowMode, GraphFileRecord& record);

// What a load does with a file of this amplifier type, sub-kind and mode.
enum class GraphFileCompatibility { Load, Ask, Refuse0317, Refuse0321, Refuse0322 };
// same: the file's amplifier type and sub-kind are the current ones; multi: the window is in
// multi-axis mode; type12or13: the file's amplifier type is 12 or 13; extra: line 1's third field.
GraphFileCompatibility DecideGraphFileCompatibility(bool same, bool multi, bool type12or13, const std::string& extra);

// Puts this header's state back to its start.
void ResetGraphFileState();

}  // namespace twr::graph
