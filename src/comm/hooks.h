// What the communication layer reaches of higher folders: the host route's word conversions and
// shared parameter image (the parameter wrappers of comm/param_io.h). The higher folders' Wire()
// fill them; what the main window shows goes through app::MainShell instead.
#pragma once
#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace twr::comm {

struct Hooks {
    // ---- the host route of the parameter wrappers (comm/param_io.h); cleared by ResetParamIo.
    // The two word hooks are needed in host-start mode 1: a wrapper without them fails with
    // run-time error 91. The words go into the host's image with app::WriteSharedParameter and
    // the host hears of it through app::SendHostReply. ----
    // A raw word (4 hexadecimal digits) to the parameter's value text and value type.
    std::function<void(LONG group, LONG number, const std::string& word, std::string& valueText, LONG& valueType)>
        wordToParamText;
    // A value text to the parameter's raw word (4 hexadecimal digits).
    std::function<void(LONG group, LONG number, const std::string& valueText, std::string& word)> paramTextToWord;
};
Hooks& Hooks();

}  // namespace twr::comm
