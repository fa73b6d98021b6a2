// The host project's system as its host tool shares it: the controller's CPU kind and the
// station of every axis behind it, read from the shared system file (svsystemD.bin or
// svsystemH.bin in WorkFolder + HostToolCode) or from the data block a newer host tool sends.
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::app {

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (hostSystemState = {}).
struct HostSystemState {
    // The controller's CPU kind (16 to 23), 0 when the shared data gives none of these.
    std::int16_t HostCpuKind = 0;
    // -1 when the host project (or the board scan) has a station of kind K1..K6 (index 1..6; 0 unused).
    std::array<std::int16_t, 7> HostKindPresent{};
    // The shared system data as a host tool of generation 1 or 2 sends it (one byte per char).
    std::string HostSystemBlock;
};
extern HostSystemState hostSystemState;

// The record's members by their own names.
inline std::int16_t& HostCpuKind = hostSystemState.HostCpuKind;
inline std::array<std::int16_t, 7>& HostKindPresent = hostSystemState.HostKindPresent;
inline std::string& HostSystemBlock = hostSystemState.HostSystemBlock;

// Whether the host project (or the board scan) has a station of kind K1..K6.
inline bool HasHostKind(int kind) {
    return kind >= 1 && kind <= 6 && HostKindPresent[static_cast<std::size_t>(kind)] == -1;
}

// The six kinds of the host station tables by slot (index 1..6; 0 empty): 1 type 21/0, 2 type 22,
// 3 type 21/1, 4 type 21/2, 5 type 24, 6 type 21/3.
struct KindSlotTables {
    std::array<std::string, 7> names;
    std::array<std::int16_t, 7> types{};
    std::array<std::int16_t, 7> subKinds{};
    std::array<std::string, 7> codes;  // the code a host writes (mode 1) or a board answers (mode 2)
    std::array<std::string, 7> labels;
};
// The slot of a type code and sub-kind, 0 when the tables have none.
int KindSlotOf(const std::string& typeCode, const std::string& subKind);
// The station kind (K1..K6) of a slot: slots 5 and 6 are K6 and K5.
int StationKindOfSlot(int slot);
// The slot tables from KindTable and MultiAxisKindTable (a later row of a slot wins); the codes
// are the host tool's in host-start mode 1 and the board's otherwise.
KindSlotTables SplitSystemTable();

// CPU kind, axis records and the host station lists (replaced only on success). -1; 0 for an
// unknown CPU kind or a missing file (no message), after "0012" or "0039" for a run-time error.
std::int16_t ReadSharedSystemFiles();

void ResetHostSystem();

}  // namespace twr::app
