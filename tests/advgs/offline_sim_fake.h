// A recording stand-in for the math library's off-line simulation entry, for the engine's tests:
// it keeps what every call passed and answers from a script the test sets. Thread-safe, so the
// pool's workers may call it at once. The position is read from the model's D element and the
// command number from the command's first sample (the fixtures tag them so).
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"

namespace twr::test::offsim_fake {

struct Call {
    std::vector<double> params, motor, drive, A, B, C, D, command;
    double modelPeriod = 0, commandStep = 0, friction = 0;
    std::int32_t capacity = 0, code1 = 0, code2 = 0, code3 = 0;
    double Param(int row) const { return params[static_cast<std::size_t>(2 + row - 1)]; }  // row from 1
    int Position() const { return static_cast<int>(D[2]); }
    int Command() const { return static_cast<int>(command[2]); }
    double Pg1() const { return Param(13); }
};

// What the entry writes: status, the seven values, the samples of traces 1-4, the period.
struct Answer {
    std::int32_t status = 0;
    std::vector<double> eval = std::vector<double>(7, 0.0);
    std::vector<std::vector<double>> traces = {{5, 6, 7}, {1, 2, 3}, {-1, -2, -3}, {0, 1, 1}};
    double period = 0.001;
    std::int32_t flag = 0;
};

struct State {
    std::mutex mutex;
    std::vector<Call> calls;
    std::function<Answer(const Call&)> script = [](const Call&) { return Answer{}; };
};
inline State& TheState() {
    static State state;
    return state;
}

inline std::vector<double> Copy(const double* m) {
    if (!m) return {};
    const auto size = static_cast<std::size_t>(2 + m[0] * m[1]);
    return std::vector<double>(m, m + size);
}

inline std::int32_t Entry(const double* params, const double* motor, const double* drive, const double* A,
                          const double* B, const double* C, const double* D, const double* command, double modelPeriod,
                          double commandStep, double friction, std::int32_t capacity, std::int32_t code1,
                          std::int32_t code2, std::int32_t code3, double* eval, double* trace1, double* trace2,
                          double* trace3, double* trace4, double* outPeriod, std::int32_t* simFlag) {
    Call call{Copy(params), Copy(motor), Copy(drive), Copy(A),  Copy(B), Copy(C), Copy(D), Copy(command),
              modelPeriod,  commandStep, friction,    capacity, code1,   code2,   code3};
    std::function<Answer(const Call&)> script;
    {
        std::lock_guard lock(TheState().mutex);
        TheState().calls.push_back(call);
        script = TheState().script;
    }
    const Answer a = script(call);
    if (a.status == 0 || a.status == 104)
        for (std::size_t k = 0; k < 7; ++k) eval[2 + k] = a.eval[k];
    double* traces[] = {trace1, trace2, trace3, trace4};
    for (std::size_t t = 0; t < 4; ++t) {
        traces[t][1] = static_cast<double>(a.traces[t].size());
        for (std::size_t i = 0; i < a.traces[t].size(); ++i) traces[t][2 + i] = a.traces[t][i];
    }
    *outPeriod = a.period;
    *simFlag = a.flag;
    return a.status;
}

// Installs the stand-in with a fresh record and the default script (success, all values 0).
inline void Install() {
    {
        std::lock_guard lock(TheState().mutex);
        TheState().calls.clear();
        TheState().script = [](const Call&) { return Answer{}; };
    }
    kinemath::test::ReplaceEntry<kinemath::EntryId::KC_MSim2_1>(&Entry);
}
inline void Script(std::function<Answer(const Call&)> script) {
    std::lock_guard lock(TheState().mutex);
    TheState().script = std::move(script);
}
inline std::vector<Call> Calls() {
    std::lock_guard lock(TheState().mutex);
    return TheState().calls;
}

}  // namespace twr::test::offsim_fake
