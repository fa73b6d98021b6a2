#pragma once
// The gain-search measurement of one station: armed by the program, it measures the settling of
// the machine's next positioning move (the moves of the move profile, standing in for the user's
// controller, or of a test operation) and keeps the results of the last measured move.

#include <cstdint>
#include <string>

#include "outside/svcomm/model.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

class GainMeasure {
public:
    // Raw frames ("AC" and "2C"; answer texts in `reply`). The guard word is the description's.
    // "AC"/"01": selects the measurement and which moves it takes: "0000" forward moves only,
    // "0001" reverse moves only, "0002" either (the ordinary gain search's alternating moves).
    LONG Select(const std::string& text);
    LONG SetMoveWord(const std::string& text);                                      // "AC"/"02": least travel, pulses
    LONG SetDwellWord(const std::string& text);                                     // "AC"/"03": observing time, ms
    LONG SetMoveOption(const std::string& text);                                    // "AC"/"05": "0000" only
    LONG Arm(const std::string& text, const std::string& guardWord);                // "AC"/"00"
    LONG Query(const std::string& dataNo, LONG outSize, std::string& reply) const;  // "2C"

    // Whether the machine's ticks have to be handed in (the measurement is selected).
    bool Watching() const { return selected_; }
    // One control tick: the machine's state after it, the command increment it had and the loop
    // settings in effect.
    void Step(const MachineState& s, double commandIncrement, const LoopGains& gains, int pulsesPerRev);

    bool Busy() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, Armed, Moving, Observing };
    void Finish(bool settled);

    bool selected_ = false;
    int pattern_ = 2;  // 0 forward moves, 1 reverse moves, 2 either
    LONG moveWord_ = 0;
    LONG dwellMs_ = 0;
    Phase phase_ = Phase::Idle;
    bool commanding_ = false;  // the last tick had a command
    double moveStart_ = 0;     // command position where the measured move's command started
    int direction_ = 1;
    double peakDroop_ = 0;
    // The observation after the end of the command.
    std::int64_t ticks_ = 0;
    long lastOutside_ = -1;
    bool entered_ = false, broke_ = false;
    double overshoot_ = 0;
    double integral_ = 0, integralSettled_ = 0;  // |droop| x s / rev, to now and to the last entry
    // The results of the last measurement.
    LONG settlingMs_ = 0, overshootPulses_ = 0, breakDigit_ = 0, peak_ = 0, droopIntegral_ = 0;
};

}  // namespace twr::svcomm
