// The command and I/O status words of block "D5": the signals the description's "statusWords"
// place at each bit, taken from the station's machine, inputs and outputs at the read.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

LONG LinkSession::StatusWord(int index) const {
    const ModelDescription& m = Model();
    if (index < 0 || index >= static_cast<int>(m.statusWords.size())) return 0;
    MotionSim& motion = amp_.Motion();
    const MachineState state = motion.State(Station());
    const LONG inputs = amp_.StationInputBits(Station());
    const LONG testInput = motion.TestInput(Station());
    const std::vector<bool> outputs = amp_.PinStates(Station(), 2);
    // An alarm counts from the moment it is raised, as the outputs take it.
    const bool alarm = amp_.AlarmPending(Station());
    std::uint32_t word = 0;
    for (const StatusBitDef& b : m.statusWords[static_cast<std::size_t>(index)].bits) {
        const std::string& src = b.source;
        const std::size_t colon = src.find(':');
        bool on = false;
        if (colon == std::string::npos) {
            on = src == "alarm" ? alarm : state.Quantity(src) != 0.0;
        } else {
            const int n = std::stoi(src.substr(colon + 1));
            const std::string kind = src.substr(0, colon);
            if (kind == "input") on = (static_cast<std::uint32_t>(inputs) >> n) & 1u;
            if (kind == "testInput")
                on = (static_cast<std::uint32_t>(testInput) >> m.testSignalBits[static_cast<std::size_t>(n - 1)]) & 1u;
            if (kind == "output")
                on = static_cast<std::size_t>(n) < outputs.size() && outputs[static_cast<std::size_t>(n)];
        }
        if (on) word |= std::uint32_t{1} << b.bit;
    }
    return static_cast<LONG>(word);
}

}  // namespace twr::svcomm
