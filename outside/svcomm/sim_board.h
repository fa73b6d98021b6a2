// A motion board in the PC with amplifiers on its axes 1 to 16, as a system description names
// them. The description (JSON, see README.md) is read from $TWR_SVCOMM_SYSTEM whenever the
// amplifier is made or reset; without it there is no board and a board link behaves as before.
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/com/com.h"

namespace twr::svcomm {

struct SimBoard {
    bool present = false;
    LONG unit = 0;
    LONG head = 0;  // counted from 1, as a board tool names it
    std::map<int, std::string> axisCodes;  // axis 1..16 -> the type code its amplifier answers
    std::set<int> switchedOff;             // axes that no longer answer

    // Raw command "00" on a board link: "05" the map of answering axes, "07" one axis's type code.
    LONG Command(const std::string& dataNo, const std::string& send, LONG outSize, std::string& reply) const;
};

// The board code of a kind: the slot of the kind in the host station tables as "0N00" (1 type
// 21/0, 2 type 22, 3 type 21/1, 4 type 21/2, 5 type 24, 6 type 21/3), "0000" for other kinds.
std::string DefaultBoardCode(int type, int subKind);

// The board of a system description file; raises ModelError for a malformed one.
SimBoard LoadSystemBoard(const std::string& path);
// The board of $TWR_SVCOMM_SYSTEM (none when it is unset or empty).
SimBoard SystemBoardFromEnvironment();

}  // namespace twr::svcomm
