// The simulated PLC's CPU-system control verbs and its supported functions (simulator.h).
#include <cstdlib>

#include "outside/plc/plcsim/simulator.h"

namespace twr::plc {

using namespace protocol;

// Builds a bit map of 20 words, one bit for each command number from 0 to 319. Command 37 sets bit
// 5 of word 2, as 37 / 16 is 2 and 37 % 16 is 5. Withdrawn commands stay 0.
std::uint32_t SimulatedPlc::SupportFunctions(Writer& out) {
    std::vector<std::uint16_t> words(20, 0);
    for (const int command : machine_.Type().commands)
        if (command >= 0 && command < 320 && !withdrawn_.count(command))
            words[static_cast<std::size_t>(command) / 16] |= static_cast<std::uint16_t>(1u << (command % 16));
    out.Words(words);
    return kOk;
}

// Returns true once the verb and its argument count match, even when answer carries an error.
// False means the line is none of these verbs or has another shape, and answer is untouched. w
// must hold at least the verb.
bool SimulatedPlc::CpuControl(const std::vector<std::string>& w, std::string& answer) {
    // Base 0 reads 0x10 as 16 and 010 as 8; text with anything left over after the number is
    // refused.
    const auto number = [](const std::string& text, long long& value) {
        char* end = nullptr;
        value = std::strtoll(text.c_str(), &end, 0);
        return !text.empty() && *end == '\0';
    };
    const std::string& verb = w[0];
    long long code = 0, step = 0;
    if (verb == "error" && (w.size() == 3 || w.size() == 4)) {
        if (!number(w[2], code) || code < 1 || code > 0xFFFF || (w.size() == 4 && (!number(w[3], step) || step < 0)))
            answer = "error code or step invalid";
        else {
            std::lock_guard<std::mutex> hold(lock_);
            stores_.LogError(static_cast<std::uint16_t>(code), 0, static_cast<std::uint32_t>(step),
                             "raised by the control");
            answer = "ok";
        }
        return true;
    }
    if (verb == "powerfail" && w.size() == 3) {
        std::lock_guard<std::mutex> hold(lock_);
        answer = number(w[2], code) && code >= 0 && stores_.PowerFailure(static_cast<std::uint32_t>(code))
                     ? "ok"
                     : "error no such power unit";
        return true;
    }
    if (verb == "unit" && w.size() == 4 && (w[3] == "remove" || w[3] == "restore" || w[3] == "fault" || w[3] == "ok")) {
        long long slot = 0;
        std::lock_guard<std::mutex> hold(lock_);
        // Both flags are set from the one word, so restore and ok each clear removed and faulty
        // together, and fault also puts a removed unit back.
        answer = number(w[2], slot) && slot >= 0 &&
                         stores_.SetUnitState(static_cast<std::uint32_t>(slot), w[3] == "remove", w[3] == "fault")
                     ? "ok"
                     : "error no unit in that slot";
        return true;
    }
    if (verb == "key" && w.size() == 3 && (w[2] == "run" || w[2] == "stop" || w[2] == "pause")) {
        std::lock_guard<std::mutex> hold(lock_);
        stores_.SetKeySwitch(w[2] == "run" ? 0 : w[2] == "stop" ? 1 : 2);
        answer = "ok";
        return true;
    }
    return false;
}

bool SimulatedPlc::PeripheryControl(const std::vector<std::string>& w, std::string& answer) {
    // One lock covers both calls, so the command works on the field as just observed at
    // peripheryMs_.
    std::lock_guard<std::mutex> hold(lock_);
    periphery_.ObserveField(peripheryMs_);
    return periphery_.Control(w, answer);
}

}  // namespace twr::plc
