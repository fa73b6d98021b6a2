// The small tables the start-up reads itself: the kinds of amplifier (kindsdsp.dat), the
// multi-axis kind codes (MltKindCd.dat), the common button and caption texts of the screen-text
// file, the baud-rate table (bolatdsp.dat) and the test-signal bit numbers (bitpos.dat).
// Every reader raises VbError for a missing or malformed file; the start-up turns it into its
// error report.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

struct KindRecord {
    std::string typeCode;    // "20", "21", ...
    std::string subKind;     // one digit
    std::string modelName;   // trailing blanks removed
    std::string secondName;  // the station label, trailing blanks removed
};
struct MultiAxisKindRecord {
    std::string typeCode;
    std::string subKind;
    std::string boardKindCode;  // kind code of a motion board
    std::string hostKindCode;   // kind code of the host tool
};
struct BaudRecord {
    std::int32_t index = 0;
    std::int32_t rate = 0;
};

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (startTablesState = {}).
struct StartTablesState {
    std::vector<KindRecord> KindTable;
    // Model names per station kind K1..K6 (element 0 unused): 21/0, 22, 21/1, 21/2, 21/3, 24.
    std::array<std::string, 7> KindTypeText;
    // Model names the system settings window shows for 23/3, 20/1 and 20/2.
    std::string KindName23Sub3;
    std::string KindName20Sub1;
    std::string KindName20Sub2;
    std::vector<MultiAxisKindRecord> MultiAxisKindTable;
    // Texts 1..3 (element 0 unused).
    std::array<std::string, 4> CommonButtonTexts;
    std::array<std::string, 4> CaptionTexts;
    std::vector<BaudRecord> BaudTable;
    std::int32_t SerialBaudRate = 0;                // rate of BaudIndex for the serial link; 0 for USB
    std::array<std::int16_t, 12> TestSignalBits{};  // 1..11
};
extern StartTablesState startTablesState;

// The record's members by their own names.
inline std::vector<KindRecord>& KindTable = startTablesState.KindTable;
inline std::array<std::string, 7>& KindTypeText = startTablesState.KindTypeText;
inline std::string& KindName23Sub3 = startTablesState.KindName23Sub3;
inline std::string& KindName20Sub1 = startTablesState.KindName20Sub1;
inline std::string& KindName20Sub2 = startTablesState.KindName20Sub2;
inline std::vector<MultiAxisKindRecord>& MultiAxisKindTable = startTablesState.MultiAxisKindTable;
inline std::array<std::string, 4>& CommonButtonTexts = startTablesState.CommonButtonTexts;
inline std::array<std::string, 4>& CaptionTexts = startTablesState.CaptionTexts;
inline std::vector<BaudRecord>& BaudTable = startTablesState.BaudTable;
inline std::int32_t& SerialBaudRate = startTablesState.SerialBaudRate;
inline std::array<std::int16_t, 12>& TestSignalBits = startTablesState.TestSignalBits;

// Whether kindsdsp.dat lists the model (type and sub-kind compared as numbers).
bool IsKindListed(std::int16_t type, std::int16_t subKind);
// kindsdsp.dat and MltKindCd.dat.
void LoadKindTables();
// The first three lines and the "0008" caption line(s) of the screen-text file.
void LoadCommonTexts();
// bolatdsp.dat and the serial rate of BaudIndex.
void LoadBaudTable();
// The record of AmplifierType in bitpos.dat; a missing record or a bad field keeps the values.
void LoadTestSignalBits();

void ResetStartTables();

}  // namespace twr::app
