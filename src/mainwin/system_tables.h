// Readers of the system table files of the data folder: amplifier models and special models,
// classes, baud rates are the start-up's (app), stations, serial ports, connection kinds and
// host-controller routes, axis choices. Each reader returns every row in file order; a required
// file that is missing, empty or malformed raises VbError, which the caller reports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::mainwin {

// kindsdsp.dat (55-byte records).
struct KindRow {
    std::int16_t kindCode = 0;
    std::int16_t subKind = 0;
    std::string name;  // trailing blanks cut
};
std::vector<KindRow> ReadKindRows();

// KINDSDSP_TOKU.dat (optional; 16 comma-separated fields a record).
struct SpecialKindRow {
    std::int16_t kindCode = 0;
    std::int16_t subKind = 0;
    std::string name;
    std::int16_t specialNumber = 0;
    std::string entryText;  // kept with the model name in a station's special-data entry
    std::string folder;     // ends with "/"
};
// The catalogue as app::LoadSpecialKindsTable reads it. Empty when the file does not exist; a
// catalogue that cannot be read raises 62.
std::vector<SpecialKindRow> ReadSpecialKindRows();

// clsdisp.dat (31-byte records; optional).
struct ClassRow {
    std::int16_t kindCode = 0;
    std::int16_t subKind = 0;
    std::int16_t classValue = 0;  // the Buffer setting
    std::string name;
};
std::vector<ClassRow> ReadClassRows();

// stadisp.dat (4-byte records): row i is the label of station i.
std::vector<std::string> ReadStationLabels();

// portdsp.dat: the first four characters of each line, padded to four.
std::vector<std::string> ReadPortRows();

// comdisp.dat: rows 0 and 1 the serial and USB connection names, further rows one route each to
// a host controller named in the code column.
struct ComRow {
    std::string code;
    std::string text;
};
std::vector<ComRow> ReadComRows();

// AxisSelection.DAT: each line unchanged; an empty file gives no rows.
std::vector<std::string> ReadAxisSelection();

}  // namespace twr::mainwin
