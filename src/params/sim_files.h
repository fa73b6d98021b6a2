// The machine simulation's two settings sources: its gains and response level taken from a
// parameter file, and the simulation settings file (extension "svm", comma-separated items).
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace twr::params {

// The simulation window's response level as text (the simulation folder owns its meaning; the
// level picture is chosen from it).
extern std::string SimResponseLevelText;
// The same as a whole number (picks the level picture), and the part of the level pictures'
// names that the simulation's series gives ("12m" + suffix + level "00" + ".bmp").
extern std::int16_t SimResponseLevel;
extern std::string SimPictureSuffix;

// Takes the gains of SimParamTable rows 3, 4, 6 and 7 from the parameter file SelectedFilePath
// into Text1(0) to (3), then row 8 into SimResponseLevelText and the level picture. Stops at the
// first value that cannot be read (its reader has shown why); boxes filled before keep their
// new texts. A run-time failure of its own shows "0039".
void SimPrmLoad();

// The simulation settings record, filled by SvmFileLoad in the file's item order.
struct SimTable11Row {
    std::int16_t number = 0;
    std::array<std::string, 10> texts;
    std::int16_t value1 = 0;
    std::int16_t value2 = 0;
};
struct SimTable13Row {
    std::array<std::string, 3> texts;
    std::int16_t value1 = 0;
    std::int16_t value2 = 0;
};
struct SimSettingsData {
    std::int16_t leading = -1;  // block 1
    std::array<std::int16_t, 3> header{};
    std::string title;
    std::array<std::int16_t, 2> block2{};   // block 2
    std::array<std::string, 23> pairTexts;  // block 3 (element 22 not read)
    std::array<std::int16_t, 23> pairValues{};
    std::int16_t block4Value = 0;  // block 4
    float block4Real = 0;
    std::array<std::int16_t, 2> gate{};               // block 5: element 0 gates blocks 7 to 18
    std::array<std::array<std::string, 7>, 9> cells;  // block 6: cells (i, j), i 0-7, j 0-5
    std::array<std::string, 17> block7;               // block 7
    std::string block8;                               // block 8
    std::array<std::int16_t, 5> block9{};             // block 9
    std::int16_t block10Value = 0;                    // block 10
    std::string block10Text;
    std::array<SimTable11Row, 11> table11;  // block 11 (row 10 not read)
    std::array<std::int16_t, 3> block12{};  // block 12
    std::array<SimTable13Row, 11> table13;  // block 13 (row 10 not read)
    std::array<std::int16_t, 3> block14{};  // block 14
    std::array<std::string, 9> block15;     // block 15
    std::string block16;                    // block 16
    std::array<std::string, 5> block17;     // block 17 (element 4 not read)
    std::string block18;                    // block 18
};
extern SimSettingsData SimSettingsRecord;

// Reads the settings file at `path` into `record`. Status: 0 read completely; -1 the path is
// blank (the file system is not touched); -2 no such file; -3 it could not be opened; -5 it is
// empty, or its gate integer is 0 or less (blocks 1 to 6 read); -4 an item that does not fit its
// type or a file that ends early (the items read so far stay). Shows no message.
std::int16_t SvmFileLoad(const std::string& path, SimSettingsData& record);

void ResetSimFiles();

}  // namespace twr::params
