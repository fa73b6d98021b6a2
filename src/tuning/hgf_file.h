// The machine-analyzer file (".hgf"): one analyzer result as 76-byte text records (marker
// "#002"): the settings, identification, analysis, motor, parameter and comment records, then
// seven sections (the frequency response, the measured torque and speed series, the model's
// B, C, D and A), each ended by a row of 74 "0". Older files (marker "#001" in record 960) come
// with 76- or 58-byte records at fixed places and are read only.
//
// The readers read a whole file into a work copy and check it before anything of the shared
// analyzer state, or of the analyzer window, changes: a file that does not hold a result the
// program can use is refused with "0039" and leaves everything as it was. The analyzer window's
// own reader and the writer live with the window (analyzer/analyzer_file.h); the machine
// simulation's and the robust-compensation tuning's readers are here. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/analyzer_result.h"

namespace twr::tuning {

inline constexpr int kHgfRecordBytes = 76;
inline constexpr int kHgfLegacyRecordBytes = 58;
inline constexpr const char* kHgfMarker = "#002";
inline constexpr const char* kHgfLegacyMarker = "#001";
// The record of the older files that carries their marker.
inline constexpr int kHgfLegacyMarkerRecord = 960;
// Record numbers are 16-bit: no file of the program is longer.
inline constexpr std::int64_t kHgfLargestBytes = 32767LL * kHgfRecordBytes;

// ---- number texts of the file ("." as the point whatever the locale) ----

// The general text of a Double (15 significant digits) or of the value as a Single (7), in at
// most `width` characters: when the full text does not fit, the mantissa loses digits (the
// exponent is never cut). A value that is not finite raises 6.
std::string HgfGeneralText(double value, int width);
std::string HgfSingleText(double value, int width);
// "0.000000000E+#": nine decimals, the exponent without leading zeros ("E+0" for none).
std::string HgfScientificText(double value);
// "0.00E+00".
std::string HgfShortScientificText(double value);

// The file's decimal parse: leading blanks, a sign, digits with one ".", an exponent, or "&H"
// and hexadecimal digits; it stops at the first character that does not fit, and no digits
// give 0. A text saying it is not a number ("NaN", "Inf") raises 13, a value beyond a Double 6.
double HgfDecimalParse(std::string_view field);
// The value as a 16-bit integer: halves to the even neighbour, 6 outside -32768..32767.
std::int16_t HgfInteger(double value);

// ---- what the file holds ----

// The analyzer window's set-up as record 1 keeps it, with the comment of record 6.
struct HgfSettings {
    std::string torqueText;         // Text1(0), excitation torque
    std::string strokeText;         // Text1(1), stroke limit
    bool verticalAxis = false;      // Option1(1) selected
    bool modelCurvesShown = false;  // Label11 visible
    std::string inputCode;          // "0" or "1"
    std::string measuredCode;       // "3", "9", "5" or "6"
    std::string unitFactorText;     // Text2
    std::string comment;            // Text5
};

// The values of records 2 to 5.
struct HgfValues {
    std::string ampName;
    std::int16_t spareInt1 = 0;
    std::int16_t spareInt2 = 0;
    double samplePeriod = 0;
    std::string paramFlag;
    double markerFreq1 = 0;
    double markerFreq2 = 0;
    double motorInertia = 0;  // x 10000, as AnalyzerMotorInertia
    double inertia = 0;
    double wmax = 0;
    std::string motorName;
    std::string encoderPulses;
    std::array<std::string, 11> paramText;  // 1 to 10
};

// The arrays a file fills: the response, the six series, the model and (older files) the
// transfer function.
struct HgfArrays {
    std::vector<double> gain, phase, freq;
    std::vector<double> tm222, tm177, tm711, wr222, wr177, wr711;
    AnalyzerModelMatrices model;
    std::vector<double> numd, dend;
};
// The arrays as the shared analyzer state holds them.
HgfArrays CurrentHgfArrays();
// The arrays a whole new result starts from: the response cleared, the series cleared to their
// headers (1 and their point counts) as the analyzer window's initialisation leaves them, the
// model empty; the transfer function as it is.
HgfArrays ClearedHgfArrays();
// The shared analyzer state := the arrays.
void CommitHgfArrays(HgfArrays&& arrays);

enum class HgfLayout { Current, Legacy };

// A file read whole into a work copy.
struct HgfContents {
    std::string recordBytes[7];  // records 1..6 of the current layout (code-page bytes)
    HgfValues values;
    HgfArrays arrays;
    // Rows of section 1 read (their gain, phase and frequency go into the overlay slot too).
    std::size_t responseRows = 0;
    // Older 58-byte files: record 960 holds the set-up (else only the marker).
    bool legacySettingsPresent = false;
};

// The layout by the file's first line ("#002": the current one). An empty file raises 62.
HgfLayout RecogniseHgfLayout(std::string_view bytes);
// The bytes of a file a person chose (53/76 when missing; 321 when it is no regular file or is
// longer than any machine-analyzer file).
std::string ReadHgfBytes(const std::string& path);

// Reads a current-layout file over `base` (elements the file does not hold keep the base's
// values) and checks the result; a file the program cannot use raises VbError.
HgfContents ParseHgfCurrent(const std::string& bytes, HgfArrays base);
// Record 1 and the comment as the analyzer window shows them (locale parse of the set-up; 13
// for a field that is no number, 6 for one beyond 16 bits).
HgfSettings ParseHgfSettings(const HgfContents& contents);
// The older layouts, over `base`; false when record 960 does not carry the older marker.
bool ParseHgfLegacy76(const std::string& bytes, HgfArrays base, HgfContents& out);
bool ParseHgfLegacy58(const std::string& bytes, HgfArrays base, HgfContents& out);
// Record 960 of a 58-byte file with its set-up: torque, stroke limit, axis and curves shown.
HgfSettings ParseHgfLegacySettings(const std::string& bytes);
// Refuses (VbError 321) arrays the math library and the graphs cannot take: a vector header
// other than 1 and a point count beyond `maxPoints`, series counts beyond their arrays, model
// headers that are not A n x n, B n x 1, C 1 x n, D 1 x 1 (0 <= n <= 150, or all four empty),
// values that are not finite.
void CheckHgfArrays(const HgfArrays& arrays, int maxPoints);

// The whole current-layout file for the shared analyzer state and the window's set-up; raises
// VbError for what cannot be written (a value that is not finite, 6).
std::string HgfFileBytes(const HgfSettings& settings);

// ---- what the readers do to the analyzer window ----

// The analyzer window as the readers set it; every member does nothing by default.
class HgfAnalyzerWindow {
public:
    virtual ~HgfAnalyzerWindow() = default;
    // macana_frm.Init: the window's empty state (it clears the response and the series).
    virtual void Init() {}
    // Label33: shown while an older file is on display.
    virtual void ShowLegacyLabel(bool /*shown*/) {}
    // Text1(0), Text1(1), Option1 and Label11 from the set-up (older files: only these).
    virtual void ShowBasicSettings(const HgfSettings& /*settings*/) {}
    // Text1(0) alone (the torque an older file leaves to the motor constant).
    virtual void SetTorqueText(const std::string& /*text*/) {}
    // Text5.
    virtual void SetComment(const std::string& /*text*/) {}
};

// ---- the readers of this folder; the path is SelectedFilePath ----

// The older 76-byte file for the machine simulation: false when the marker is missing. A file
// that cannot be read is reported ("0039") and gives true with nothing changed (`read` false).
bool ReadLegacyHgf76(bool* read = nullptr);
// The older 58-byte file: false when the marker is missing or the file cannot be read (then
// reported with "0039"). `window`: the analyzer window when it is loaded, else nullptr.
bool ReadLegacyHgf58(HgfAnalyzerWindow* window);
// The machine simulation's reader: the curves, series and model as the machine, the values of
// records 2 to 4; the analyzer window, its flags and the overlay store stay as they are. True
// when the file was read; false when it was refused (the reason was shown, nothing changed).
bool LoadHgfForSim();
// The robust-compensation tuning's reader: curves, series, model, the analysis values and the
// parameter texts, without drawing. An older file reaches the analyzer window (when loaded)
// through tuning::Hooks().analyzerFileWindow. True when the file was read, as above.
bool LoadHgfForRobust();

// The advance of the overlay slot before a current-layout file is stored in overlay mode.
void AdvanceOverlaySlotForFile();
// What a current-layout file read as the analyzer's result sets first: the 4500 Hz axis and 500
// points, no measurement, the next overlay slot in overlay mode, and a file loaded once.
void BeginCurrentFileResult();
// The first `rows` elements of the response into overlay slot OverlaySlot.
void StoreResponseInOverlaySlot(const HgfArrays& arrays, std::size_t rows);

// What of records 2 to 5 a reader takes into the shared analyzer state: always the amplifier
// name, the spare integers, the sample period, the two marker frequencies, the total inertia,
// wmax and the motor name; the parts below besides.
enum HgfValueParts : unsigned {
    kHgfParamFlag = 1,
    kHgfMotorInertia = 2,
    kHgfEncoderPulses = 4,
    kHgfParamTexts = 8,
};
void CommitHgfValues(const HgfValues& values, unsigned parts);

}  // namespace twr::tuning
