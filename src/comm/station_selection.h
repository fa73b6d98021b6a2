// The stations of a host project (host-start mode 1, behind a motion controller) or of a motion
// board (mode 2): all stations of one station kind share one communication object and are told
// apart by their address (SetAccess(station - 1)). A multi-axis window keeps its own
// StationObjectSet, opens it with OpenStations, makes a station current with SelectStation before
// each operation on it and closes it with CloseStations; the main program's own objects follow
// the project's current station (SelectHostStation, SelectCurrentStation). ReadAmplifierInfo
// tells which stations answer. GUI thread only.
//
// The station list of the mode is HostStationList with HostStationModels in mode 1, else the
// axis numbers and models of BoardAxisList. A station number is used for an address only when it
// is a whole number 1 to 32 (1 to 16 for a board's axes); anything else, like an index outside
// the list, is a run-time error of the routine that meets it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "comm/comm_objects.h"

namespace twr::comm {

// A multi-axis window's seven server references: the current one, then the objects of the
// station kinds K1 to K6 (21/0, 22, 21/1, 21/2, 21/3, 24), each created on first use. The current
// reference is one of the six or empty.
struct StationObjectSet {
    CommPtr current;
    std::array<CommRef, 6> kinds;
    // The object of kind K1..K6.
    CommRef& Kind(int kind) { return kinds.at(static_cast<std::size_t>(kind - 1)); }
};

// Opens the object of every station kind the project has (HostKindPresent): in mode 1 through
// the controller's route (K6 is not opened), in mode 2 through the motion board (MonitorExMode
// becomes 3); each opened object gets its text folder (SetupAfterOpen). Any other mode opens
// nothing. False after a refused route or Open (reported through the result checker) or an
// unreadable telephone-line file; the objects opened before stay open for CloseStations. A
// run-time error is reported with "0039" and gives false.
bool OpenStations(StationObjectSet& set);

// Closes the current object and every object of the set that exists (results not looked at) and
// releases all seven references. A set never used stays empty.
void CloseStations(StationObjectSet& set);

// Makes station `index` of the mode's list current on the set: the object of its kind becomes
// current (no kind matching its model text keeps the current one) and is addressed to the
// station; with special data sets in use the station's work folder goes to the object. Nothing
// while offline (true). A failed address gives false (reported only with showErrors); a warning
// is success. A run-time error shows "0039" and gives false.
bool SelectStation(std::int16_t index, StationObjectSet& set, bool showErrors);
// The station kind (1 to 6) whose model text station `index` of the mode's list names; 0 when it
// names none of them. An index outside the list raises VbError 9.
int StationKindOf(std::int16_t index);
// The same on references kept elsewhere: `current` and the objects of K1..K6.
bool SelectStation(std::int16_t index, CommPtr& current, const std::array<CommRef*, 6>& kinds, bool showErrors);

// Makes station `index` the main program's: AmplifierType, AmplifierSubKind and
// CurrentKindTypeText of its kind, CurrentComm re-pointed (SelectCurrentConnection) and, when
// online, addressed to the station; any nonzero result goes to the result checker (false when it
// says stop). A run-time error shows "0039" and gives false.
bool SelectHostStation(std::int16_t index);

// The main program's objects onto the station of CurrentStationKey (start-up and toolbar): the
// six online objects created when missing and SelectStation on CurrentComm without messages.
// True with nothing changed when the key is empty or not listed. A run-time error shows "0039"
// and gives false.
bool SelectCurrentStation();

// Which stations of HostStationList answer (System_GetAmplifierInfo on CurrentComm): present[i]
// becomes -1 for every station whose bit is set; other entries stay as the caller had them
// (present grows to the list's length when it is shorter). A failure sets CommLost to -1 and is
// reported once (while CommLost was 0); false. A run-time error gives false without a message.
bool ReadAmplifierInfo(std::vector<std::int16_t>& present);

}  // namespace twr::comm
