// Values of the host start, the station and axis selection and the system settings window that
// the communication layer reads. They are set here, in the start-up folder, because the code
// that sets them (command line, station selection, settings window) sits in this folder or
// above it. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

// Generation of the host tool that started the program: 0 data through files, 1 and 2 through
// message data blocks.
extern std::int16_t HostToolKind;
// Host start: at least one station uses a special data set.
extern std::int16_t SpecialSetActive;
// Temporary-address shift of the system settings window: element 0 is 1 when the shift is on,
// element 1 the shift. Not saved.
extern std::array<std::int16_t, 2> AccessTmpShift;
// The current axis (0-31), set when a station or axis is selected.
extern std::int16_t AxisIndex;
// -1 after the special settings dialog was confirmed (the system settings OK then writes its
// choices into the shared station data), else 0.
extern std::int16_t SpecialSettingsAccepted;
// The special settings dialog's choice per host station: part 0 the last two digits, part 1 the
// first two digits of the chosen four-digit special number.
extern std::vector<std::array<std::string, 2>> SpecialSettingsTable;

// The one-character station code of the saved settings ("0"-"9", then "A" for 10 ...) and the
// station number shown in the main-window caption; the caption composition writes both.
extern std::string StationChar;
extern std::int16_t SelectedStationNumber;

// 1 when the host tool asked for the next station change: it asks no confirmation (and clears
// the flag).
extern std::int16_t SkipStationConfirm;
// Not 0 while a project reload by the host tool changes the station even to the same one.
extern std::int16_t ForceStationSwitch;
// The special data set in use: its model name and its 1-based position (in a host start among
// the stations with a set).
extern std::string SpecialModelName;
extern std::int16_t SpecialEntryIndex;

void ResetSelectionState();

}  // namespace twr::app
