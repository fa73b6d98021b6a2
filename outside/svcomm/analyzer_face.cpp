#include "outside/svcomm/analyzer_face.h"

#include <cctype>
#include <cmath>

#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

std::string AnalyzerFaceUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

template <class F>
LONG AnalyzerFace::On(F f) {
    if (LONG r = session_.Ready(); r < 0) return r;
    return amp_.Motion().WithAnalyzer(session_.Station(), f);
}

LONG AnalyzerFace::SetTorque(LONG percent) {
    return On([&](MachineAnalyzer& a) { return a.SetTorque(percent); });
}

LONG AnalyzerFace::SetStrokeLimit(LONG tenths) {
    return On([&](MachineAnalyzer& a) { return a.SetStrokeLimit(tenths); });
}

LONG AnalyzerFace::SetMCycle(LONG cycle) {
    return On([&](MachineAnalyzer& a) { return a.SetCycle(cycle); });
}

LONG AnalyzerFace::SetAxisDirection(LONG direction) {
    return On([&](MachineAnalyzer& a) { return a.SetAxisDirection(direction); });
}

LONG AnalyzerFace::SetFilterTimeConst(LONG value) {
    return On([&](MachineAnalyzer& a) { return a.SetFilterTimeConstant(value); });
}

LONG AnalyzerFace::SelectData(LONG ch1, LONG ch2) {
    return On([&](MachineAnalyzer& a) { return a.SelectData(ch1, ch2); });
}

LONG AnalyzerFace::Start() {
    if (LONG r = session_.Ready(); r < 0) return r;
    return amp_.Motion().StartAnalyzer(session_.Station(), false);
}

LONG AnalyzerFace::GetState(LONG* state) {
    return On([&](MachineAnalyzer& a) {
        if (state) *state = a.StageState();
        return SV_OK;
    });
}

LONG AnalyzerFace::GetRatingTorque(LONG* rating) {
    if (LONG r = session_.Ready(); r < 0) return r;
    // The rated torque in 0.0001 N m.
    if (rating) *rating = static_cast<LONG>(std::lround(session_.Model().motor.ratedTorque * 10000.0));
    return SV_OK;
}

LONG AnalyzerFace::GetInertia(LONG* inertia) {
    if (LONG r = session_.Ready(); r < 0) return r;
    // The motor's inertia in 10^-8 kg m^2.
    if (inertia) *inertia = static_cast<LONG>(std::lround(session_.Model().motor.inertia * 1e8));
    return SV_OK;
}

LONG AnalyzerFace::GetData(LONG index, SHORT* current, SHORT* speed) {
    return On([&](MachineAnalyzer& a) {
        short c = 0, s = 0;
        const long r = a.Point(index, c, s);
        if (r < 0) return static_cast<LONG>(r);
        if (current) *current = c;
        if (speed) *speed = s;
        return SV_OK;
    });
}

bool AnalyzerFace::Command(const std::string& command, const std::string& dataNo, LONG inSize, const std::string& send,
                           LONG outSize, std::string& reply, LONG& result) {
    const ModelDescription& model = session_.Model();
    auto is = [&](const char* role) { return model.FindRole(role, command, dataNo) != nullptr; };
    const bool arm = is("randomArm"), select = is("randomSelect"), sweep = is("sweepSetup");
    if (!arm && !select && !sweep) return false;
    reply.clear();
    if (result = session_.Ready(); result < 0) return true;
    if (inSize != 4 || outSize != 0 || send.size() != 4) {
        result = SV_COMMAND_FRAME;
        return true;
    }
    const LONG station = session_.Station();
    MotionSim& motion = amp_.Motion();
    const std::string text = AnalyzerFaceUpper(send);
    if (sweep) {
        result = motion.WithAnalyzer(station, [&](MachineAnalyzer& a) { return a.SetSweep(text); });
    } else if (select) {
        if (text != "0000" && text != "0001") {
            result = SV_COMMAND_FRAME;
            return true;
        }
        motion.WithAnalyzer(station, [&](MachineAnalyzer& a) {
            a.SelectRandom(text == "0001");
            return 0;
        });
        result = SV_OK;
    } else if (text == "0000") {
        // The random excitation stops (nothing to stop is no fault).
        motion.WithAnalyzer(station, [&](MachineAnalyzer& a) {
            a.StopRandom();
            return 0;
        });
        result = SV_OK;
    } else if (model.guardWord.empty() || text != AnalyzerFaceUpper(model.guardWord)) {
        result = SV_COMMAND_GUARD;
    } else if (!motion.WithAnalyzer(station, [&](MachineAnalyzer& a) { return a.RandomSelected(); })) {
        result = SV_ANALYZER_NOT_READY;
    } else {
        result = motion.StartAnalyzer(station, true);
    }
    return true;
}

}  // namespace twr::svcomm
