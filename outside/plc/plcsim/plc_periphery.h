// What a simulated PLC is connected to besides its units' memory: its loop network (a network
// unit of the construction with its stations on two loops), the field Ethernet view of the
// field-network master's stations (the master's own station list, never a second one), the
// Ethernet unit on the PLC's Ethernet port, a PC interface board attached to sessions of its unit
// type, and a general controller with a register file. Each answers the periphery's protocol
// commands (model/protocol.h, kFirstPeripheryCommand on) from its state, and the control changes
// that state (a station taken off, line failures, ...). Used under the PLC's lock.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outside/plc/model/machine.h"
#include "outside/plc/model/protocol.h"
#include "outside/plc/plcsim/field_network.h"

namespace twr::plc {

struct LoopStationConfig {
    std::uint32_t station = 1;
    std::uint32_t kind = 1;  // 0 the control station, 1 a normal station, 2 a remote I/O station
};

struct PeripheryConfig {
    // The loop network: its unit (start I/O and unit number), its network number and stations
    // (none: the PLC has no loop network).
    std::uint32_t loopStartIo = 0x40;
    std::uint32_t loopUnit = 1;
    std::uint32_t loopNetwork = 1;
    std::vector<LoopStationConfig> loopStations;
    // The addresses the Ethernet unit's ping reaches (its own always answers).
    std::vector<std::string> pingAddresses;
    // The PC interface board (unit type 0: none), its described mode, texts and switches.
    std::uint32_t boardUnitType = 0;
    std::int32_t boardMode[2] = {1, 0};
    std::string boardVersion = "BOARD-SIM 1.00";
    std::string boardNumber = "SIM-BD-0001";
    std::array<std::uint8_t, 12> boardSwitches{};
    // The general controller's registers (0: none).
    std::uint32_t controllerRegisters = 0;
};

// Reads "loopNetwork" {"startIo", "unit", "network", "stations": [{"station", "kind"}]},
// "ethernet"."pingAddresses", "board" {"unitType", "mode": [a, b], "version", "number",
// "switches": [12 bytes]} and "generalController" {"registers"}. Throws std::runtime_error.
void ReadPeripheryConfig(const nlohmann::json& entry, PeripheryConfig& config);

// The loop network unit's proper code in the construction.
inline constexpr std::uint16_t kLoopUnitCode = 0x0400;
// What the station logs and the event history keep.
inline constexpr std::size_t kFieldEventCapacity = 64;
// The KB frame commands of the board: a read or write of D registers.
inline constexpr std::uint16_t kKbReadD = 0x0401, kKbWriteD = 0x1401, kKbError = 0xFFFF;
// The general controller's request types: 1 little-endian words, 2 big-endian words.
inline constexpr std::int32_t kControllerLittle = 1, kControllerBig = 2;

class PlcPeriphery {
public:
    PlcPeriphery(const PeripheryConfig& config, const std::string& ethernetAddress, PlcMachine& machine);

    // The field-network master the field Ethernet functions and the board's buffer reach (null:
    // none).
    void AttachField(FieldMaster* field) { field_ = field; }
    // Station events of the field network: a station frozen or following again since the last
    // look, at the PLC time `ms`.
    void ObserveField(std::uint64_t ms);
    // A periphery command (the board's carry the session's unit type).
    std::uint32_t Handle(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);

    // The control: "loop PLC" (the stations), "loop PLC STATION off|on", "loop PLC STATION errors
    // N" (failures the line had), "ether PLC" (the unit's error), "controller PLC ADDRESS [COUNT]".
    // False when `w` is none of them.
    bool Control(const std::vector<std::string>& w, std::string& answer);

private:
    struct LoopStation {
        LoopStationConfig config;
        bool off = false;          // taken off the network by the control
        bool linkStopped = false;  // its data link stopped by a network test
        std::uint32_t errors = 0;
    };
    struct FieldEvent {
        std::uint16_t station, code;  // 1 off the network, 2 back, 3 a network test
        std::uint32_t time;
    };
    struct KbAnswer {
        std::int32_t first, second, status;
        std::vector<std::uint16_t> words;
    };

    LoopStation* FindLoopStation(std::uint32_t station);
    std::vector<const LoopStation*> Counted(std::uint32_t count) const;
    std::uint32_t LoopTest(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t CommunicationTest(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t LoopMonitor(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t EtherCommand(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);
    std::uint32_t StatusLog(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t FieldEnet(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t Board(protocol::Reader& in, protocol::Writer& out);
    std::uint32_t Controller(protocol::Reader& in, protocol::Writer& out);
    // The answer to a KB frame (a write is done whether an answer is wanted or not).
    KbAnswer KbExecute(std::int32_t first, std::int32_t second, const std::vector<std::uint16_t>& frame);
    std::vector<std::uint8_t> ControllerAnswer(const std::vector<std::uint8_t>& request, bool& valid);
    void LogFieldEvent(std::uint16_t station, std::uint16_t code);
    // The field station's state byte: 0 in link, 1 off (frozen).
    std::uint8_t FieldState(std::uint32_t station) const;
    bool Marked(const std::array<std::uint8_t, 15>& map, std::uint32_t station) const;

    PeripheryConfig config_;
    std::string ethernetAddress_;
    PlcMachine& machine_;
    FieldMaster* field_ = nullptr;
    std::vector<LoopStation> loop_;
    std::uint32_t etherError_ = 0;  // the Ethernet unit's last error (a protocol result), 0 none
    // The field Ethernet view.
    std::uint64_t nowMs_ = 0;
    std::vector<std::uint32_t> frozenSeen_;  // the stations seen frozen at the last look
    std::deque<FieldEvent> events_;
    std::array<std::uint8_t, 6> eventSetting_{};
    std::array<std::uint8_t, 6> stationSetting_{};  // {u16 own station, u16 network, u16 group}
    std::array<std::uint8_t, 15> reserved_{}, errorInvalid_{};
    std::uint32_t creations_ = 1;
    // The board.
    std::int32_t boardMode_[2];
    std::int32_t modeSetting_[2];
    std::deque<KbAnswer> kbAnswers_;
    // The general controller.
    std::vector<std::uint16_t> registers_;
    std::int32_t requestType_ = kControllerLittle, requestValue_ = 0;
    std::vector<std::uint8_t> heldAnswer_;
};

}  // namespace twr::plc
