// What the communication layer reaches of higher folders: the host-route opener of the host-start
// modes (the link opening and the connection timer) and the host route's word conversions and
// shared parameter image (the parameter wrappers of comm/param_io.h). The higher folders' Wire()
// fill them; what the main window shows goes through app::MainShell instead.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace twr::comm {

struct Hooks {
    // ---- the link opening (comm/link_opening.h); cleared by ResetLinkOpening ----
    // Opens the online instances through the host's route; false (or empty) ends the start-up.
    std::function<bool()> openRouteConnections;
    // Which of the six online instance slots came up in a host-start mode (slot 0 OnlineComm,
    // then [22], [21/1], [21/2], [24], [21/3]). Empty: none.
    std::function<std::array<bool, 6>()> hostUnitLinkFlags;

    // ---- the host route of the parameter wrappers (comm/param_io.h); cleared by ResetParamIo.
    // The three word hooks are needed in host-start mode 1: a wrapper without them fails with
    // run-time error 91. ----
    // A raw word (4 hexadecimal digits) to the parameter's value text and value type.
    std::function<void(LONG group, LONG number, const std::string& word, std::string& valueText, LONG& valueType)>
        wordToParamText;
    // A value text to the parameter's raw word (4 hexadecimal digits).
    std::function<void(LONG group, LONG number, const std::string& valueText, std::string& word)> paramTextToWord;
    // Records one word in the shared parameter image of the station; false on failure.
    std::function<bool(const std::string& station, LONG group, LONG number, const std::string& word)>
        writeSharedParameter;
    // Tells the host tool that the shared image changed.
    std::function<void()> sendHostReply;
};
Hooks& Hooks();

}  // namespace twr::comm
