#include "outside/svcomm/sim_board.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "outside/svcomm/model.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

LONG SimBoard::Command(const std::string& dataNo, const std::string& send, LONG outSize, std::string& reply) const {
    reply.clear();
    if (outSize != 4) return SV_COMMAND_FRAME;
    char text[8];
    if (dataNo == "05") {
        unsigned map = 0;
        for (const auto& [axis, code] : axisCodes) {
            if (!switchedOff.count(axis)) map |= 1u << (axis - 1);
        }
        std::snprintf(text, sizeof text, "%04X", map);
        reply = text;
        return SV_OK;
    }
    if (dataNo == "07") {
        if (send.size() != 2) return SV_COMMAND_FRAME;
        const int axis = static_cast<int>(std::strtol(send.c_str(), nullptr, 16));
        const auto it = axisCodes.find(axis);
        if (it == axisCodes.end() || switchedOff.count(axis)) return SV_NO_STATION;
        reply = it->second;
        return SV_OK;
    }
    return SV_COMMAND_UNKNOWN;
}

std::string DefaultBoardCode(int type, int subKind) {
    int slot = 0;
    if (type == 22) slot = 2;
    else if (type == 24) slot = 5;
    else if (type == 21 && subKind >= 0 && subKind <= 3) slot = subKind == 0 ? 1 : subKind == 1 ? 3 : subKind == 2 ? 4 : 6;
    return "0" + std::to_string(slot) + "00";
}

SimBoard LoadSystemBoard(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ModelError("system description " + path + " cannot be read");
    SimBoard b;
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        if (!j.contains("board")) return b;
        b.present = true;
        b.unit = j.at("board").at("unit").get<LONG>();
        b.head = j.at("board").at("head").get<LONG>();
        for (const auto& s : j.value("stations", nlohmann::json::array())) {
            const int axis = s.at("number").get<int>();
            if (axis < 1 || axis > 16) throw ModelError("a board axis is 1 to 16");
            const std::string code =
                s.value("boardCode", DefaultBoardCode(s.at("type").get<int>(), s.value("subKind", 0)));
            if (code.size() != 4) throw ModelError("a board code has four characters");
            b.axisCodes[axis] = code;
        }
    } catch (const nlohmann::json::exception& e) {
        throw ModelError("system description " + path + ": " + e.what());
    }
    return b;
}

SimBoard SystemBoardFromEnvironment() {
    const char* path = std::getenv("TWR_SVCOMM_SYSTEM");
    if (!path || !*path) return {};
    return LoadSystemBoard(path);
}

}  // namespace twr::svcomm
