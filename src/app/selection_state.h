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

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (selectionState = {}).
struct SelectionState {
    // Generation of the host tool that started the program: 0 data through files, 1 and 2 through
    // message data blocks.
    std::int16_t HostToolKind = 0;
    // Host start: at least one station uses a special data set.
    bool SpecialSetActive = false;
    // Temporary-address shift of the system settings window: element 0 is 1 when the shift is on,
    // element 1 the shift. Not saved.
    std::array<std::int16_t, 2> AccessTmpShift{};
    // The current axis (0-31), set when a station or axis is selected.
    std::int16_t AxisIndex = 0;
    // Set after the special settings dialog was confirmed (the system settings OK then writes its
    // choices into the shared station data).
    bool SpecialSettingsAccepted = false;
    // The special settings dialog's choice per host station: part 0 the last two digits, part 1 the
    // first two digits of the chosen four-digit special number.
    std::vector<std::array<std::string, 2>> SpecialSettingsTable;
    // The one-character station code of the saved settings ("0"-"9", then "A" for 10 ...) and the
    // station number shown in the main-window caption; the caption composition writes both.
    std::string StationChar = "0";
    std::int16_t SelectedStationNumber = 0;
    // Set when the host tool asked for the next station change: it asks no confirmation (and
    // clears the flag).
    bool SkipStationConfirm = false;
    // Set while a project reload by the host tool changes the station even to the same one.
    bool ForceStationSwitch = false;
    // The special data set in use: its model name and its 1-based position (in a host start among
    // the stations with a set).
    std::string SpecialModelName;
    std::int16_t SpecialEntryIndex = 0;
    // The nine station numbers (positions 0-8) of an amplifier of type 12; a station is found
    // at its position by equality.
    std::array<std::int16_t, 9> UnitStationList{};
};
extern SelectionState selectionState;

// The record's members by their own names.
inline std::int16_t& HostToolKind = selectionState.HostToolKind;
inline bool& SpecialSetActive = selectionState.SpecialSetActive;
inline std::array<std::int16_t, 2>& AccessTmpShift = selectionState.AccessTmpShift;
inline std::int16_t& AxisIndex = selectionState.AxisIndex;
inline bool& SpecialSettingsAccepted = selectionState.SpecialSettingsAccepted;
inline std::vector<std::array<std::string, 2>>& SpecialSettingsTable = selectionState.SpecialSettingsTable;
inline std::string& StationChar = selectionState.StationChar;
inline std::int16_t& SelectedStationNumber = selectionState.SelectedStationNumber;
inline bool& SkipStationConfirm = selectionState.SkipStationConfirm;
inline bool& ForceStationSwitch = selectionState.ForceStationSwitch;
inline std::string& SpecialModelName = selectionState.SpecialModelName;
inline std::int16_t& SpecialEntryIndex = selectionState.SpecialEntryIndex;
inline std::array<std::int16_t, 9>& UnitStationList = selectionState.UnitStationList;

void ResetSelectionState();

}  // namespace twr::app
