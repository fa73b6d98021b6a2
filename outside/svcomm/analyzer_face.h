// The machine-analyzer members of one server object: each checks the object's link, then works
// on the machine analyzer of the station the object addresses (machine_analyzer.h).
#pragma once
#include <string>

#include "outside/svcomm/amplifier.h"

namespace twr::svcomm {

class AnalyzerFace {
public:
    AnalyzerFace(SimulatedAmplifier& amp, LinkSession& session) : amp_(amp), session_(session) {}

    LONG SetTorque(LONG percent);
    LONG SetStrokeLimit(LONG tenths);
    LONG SetMCycle(LONG cycle);
    LONG SetAxisDirection(LONG direction);
    LONG SetFilterTimeConst(LONG value);
    LONG SelectData(LONG ch1, LONG ch2);
    LONG Start();
    LONG GetState(LONG* state);
    LONG GetRatingTorque(LONG* rating);
    LONG GetInertia(LONG* inertia);
    LONG GetData(LONG index, SHORT* current, SHORT* speed);
    // The analyzer's raw commands of block "49" of the command table (random arming and
    // selection, sweep set-up); false when the frame is not one of them.
    bool Command(const std::string& command, const std::string& dataNo, LONG inSize, const std::string& send,
                 LONG outSize, std::string& reply, LONG& result);

private:
    template <class F>
    LONG On(F f);

    SimulatedAmplifier& amp_;
    LinkSession& session_;
};

}  // namespace twr::svcomm
