// The message numbers a scripted Ui was asked to show, found by their wording in the data
// folder's message.dat (the box shows a message's text followed by its detail).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms/scripted_ui.h"

namespace twr::test {

inline std::vector<std::string> ShownMessages(const forms::ScriptedUi& ui, const std::filesystem::path& dataDir) {
    struct Message {
        std::string number;
        std::string text;
    };
    std::vector<Message> messages;
    std::ifstream in(dataDir / "message.dat");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t title = line.find(' ');
        const std::size_t text = title == std::string::npos ? title : line.find(' ', title + 1);
        if (text == std::string::npos) continue;
        messages.push_back({line.substr(0, 4), line.substr(text + 1)});
    }
    std::vector<std::string> shown;
    for (const forms::UiRequest& r : ui.Requests()) {
        if (r.kind != forms::UiRequestKind::MsgBox) continue;
        std::string best = "?";
        std::size_t bestLength = 0;
        for (const Message& m : messages) {
            if (r.text.rfind(m.text, 0) == 0 && m.text.size() >= bestLength) {
                best = m.number;
                bestLength = m.text.size();
            }
        }
        shown.push_back(best);
    }
    return shown;
}

}  // namespace twr::test
