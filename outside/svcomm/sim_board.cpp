/*
 * Builds a SimSystem from a JSON description and answers a board's raw commands from it.
 * SystemFromEnvironment picks the path, and LoadSystem parses and checks the text, filling the
 * station list and, when a board is described, the board's axisCodes. Command answers from that
 * map and switchedOff alone, so the limit of 16 axes enforced at load is what keeps its bit map
 * within four hex digits. A description that cannot be read or parsed raises ModelError instead of
 * giving a half-filled system.
 */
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
            // Axis 1 is bit 0, so answering axes 1 and 3 give 1 + 4 = 5 and the reply "0005".
            if (!switchedOff.count(axis)) map |= 1u << (axis - 1);
        }
        std::snprintf(text, sizeof text, "%04X", map);
        reply = text;
        return SV_OK;
    }
    if (dataNo == "07") {
        if (send.size() != 2) return SV_COMMAND_FRAME;
        // The axis is hexadecimal: "0A" asks for axis 10. Text that is no number parses as 0, an
        // axis LoadSystem never enters, and so ends as SV_NO_STATION.
        const int axis = static_cast<int>(std::strtol(send.c_str(), nullptr, 16));
        const auto it = axisCodes.find(axis);
        if (it == axisCodes.end() || switchedOff.count(axis)) return SV_NO_STATION;
        reply = it->second;
        return SV_OK;
    }
    return SV_COMMAND_UNKNOWN;
}

// The slot stays a single digit, so the result has the four characters LoadSystem demands of a
// board code: type 21 with subKind 2 gives slot 4 and "0400".
std::string DefaultBoardCode(int type, int subKind) {
    int slot = 0;
    if (type == 22)
        slot = 2;
    else if (type == 24)
        slot = 5;
    else if (type == 21 && subKind >= 0 && subKind <= 3)
        slot = subKind == 0 ? 1 : subKind == 1 ? 3 : subKind == 2 ? 4 : 6;
    return "0" + std::to_string(slot) + "00";
}

bool SimSystem::HasModel(int type, int subKind) const {
    for (const SimStation& s : stations) {
        if (s.type == type && s.subKind == subKind) return true;
    }
    return false;
}

LONG CpuTypeOfKind(int cpuKind) {
    switch (cpuKind) {
    case 16: return 1569;
    case 17: return 1570;
    case 20: return 1573;
    case 21: return 1574;
    default: return 0;
    }
}

SimSystem LoadSystem(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ModelError("system description " + path + " cannot be read");
    SimSystem system;
    system.present = true;
    SimBoard& b = system.board;
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        system.controller = j.value("controller", "");
        system.cpuKind = j.value("cpuKind", 0);
        // Needs cpuKind read first, since the default comes from it: kind 17 with no "cpuType"
        // gives 1570.
        system.cpuType = j.value("cpuType", CpuTypeOfKind(system.cpuKind));
        system.network = j.value("controllerNetwork", 0);
        system.station = j.value("controllerStation", 255);
        const nlohmann::json route = j.value("route", nlohmann::json::object());
        // The description's own "boardUnit" wins, then the route's "pcPortCode", then 10.
        system.boardUnit = j.value("boardUnit", route.value("pcPortCode", 10));
        b.present = j.contains("board");
        // Settled before the stations are read, because a board narrows their range from 32 to 16
        // and makes each one an axis.
        if (b.present) {
            b.unit = j.at("board").at("unit").get<LONG>();
            b.head = j.at("board").at("head").get<LONG>();
        }
        for (const auto& s : j.value("stations", nlohmann::json::array())) {
            SimStation station{s.at("number").get<int>(), s.at("type").get<int>(), s.value("subKind", 0),
                               s.value("special", 0)};
            if (station.number < 1 || station.number > 32) throw ModelError("a station is 1 to 32");
            system.stations.push_back(station);
            if (!b.present) continue;
            if (station.number > 16) throw ModelError("a board axis is 1 to 16");
            const std::string code = s.value("boardCode", DefaultBoardCode(station.type, station.subKind));
            if (code.size() != 4) throw ModelError("a board code has four characters");
            b.axisCodes[station.number] = code;
        }
    } catch (const nlohmann::json::exception& e) {
        throw ModelError("system description " + path + ": " + e.what());
    }
    return system;
}

SimSystem SystemFromEnvironment() {
    const char* path = std::getenv("TWR_SVCOMM_SYSTEM");
    if (!path || !*path) return {};
    return LoadSystem(path);
}

}  // namespace twr::svcomm
