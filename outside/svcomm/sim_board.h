// A system of stations behind a host's motion controller, or a motion board in the PC with
// amplifiers on its axes 1 to 16, as a system description names them. The description (JSON, see
// README.md) is read from $TWR_SVCOMM_SYSTEM whenever the amplifier is made or reset; without it
// there is no system and the links behave as before.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/com.h"

namespace twr::svcomm {

struct SimBoard {
    bool present = false;
    LONG unit = 0;
    LONG head = 0;                         // counted from 1, as a board tool names it
    std::map<int, std::string> axisCodes;  // axis 1..16 -> the type code its amplifier answers
    std::set<int> switchedOff;             // axes that no longer answer

    // Raw command "00" on a board link: "05" the map of answering axes, "07" one axis's type code.
    LONG Command(const std::string& dataNo, const std::string& send, LONG outSize, std::string& reply) const;
};

// One amplifier of a described system: its station number (a board's axis) and its model.
struct SimStation {
    int number = 0;
    int type = 0;
    int subKind = 0;
    int special = 0;  // the special variant of the model the station is (0: none)
};

// A system of stations behind a host's motion controller or a motion board, as a system
// description names it. Only a described system has stations; without one the amplifier is the
// single amplifier it always was.
struct SimSystem {
    bool present = false;
    std::string controller;
    int cpuKind = 0;
    // What a route record must carry to reach the controller (connect types 4 and 6): its CPU
    // type (by default the fixed CPU type of the CPU kind), network and station numbers.
    LONG cpuType = 0;
    LONG network = 0;
    LONG station = 255;
    // The board unit a route through a motion board (connect type 5) must name.
    LONG boardUnit = 0;
    std::vector<SimStation> stations;
    SimBoard board;

    // Whether a station of this model is in the system.
    bool HasModel(int type, int subKind) const;
};

// The fixed CPU type of a controller's CPU kind (16 1569, 17 1570, 20 1573, 21 1574, else 0).
LONG CpuTypeOfKind(int cpuKind);

// The board code of a kind: the slot of the kind in the host station tables as "0N00" (1 type
// 21/0, 2 type 22, 3 type 21/1, 4 type 21/2, 5 type 24, 6 type 21/3), "0000" for other kinds.
std::string DefaultBoardCode(int type, int subKind);

// The system of a description file; raises ModelError for a malformed one.
SimSystem LoadSystem(const std::string& path);
// The system of $TWR_SVCOMM_SYSTEM (none when it is unset or empty).
SimSystem SystemFromEnvironment();

}  // namespace twr::svcomm
