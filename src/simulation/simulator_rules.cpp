#include "simulation/simulator_rules.h"

#include <algorithm>

#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "simulation/simulation_state.h"
#include "tuning/analyzer_result.h"

namespace twr::simulation {

std::int16_t SimLevelUpperLimit(std::int16_t amplifierType) { return amplifierType < 20 ? 15 : 32; }

std::int16_t SteppedSimLevel(std::int16_t level, bool up, std::int16_t amplifierType) {
    if (up) return level < SimLevelUpperLimit(amplifierType) ? static_cast<std::int16_t>(level + 1) : level;
    return level > 1 ? static_cast<std::int16_t>(level - 1) : level;
}

std::string VicSpinnerText(double boxValue, float last, float minimum, const std::string& minimumText) {
    float shown = static_cast<float>(boxValue);
    if (boxValue <= 0 && last <= 1.0F && minimum != last)
        shown = last - minimum;
    else if (boxValue == 0 && minimum == last)
        shown = last;
    else if (last < 1.0F)
        shown = last + minimum;
    std::string text = shown > 0 ? vb::Format(static_cast<double>(shown), "#0.0") : vb::CStrSingle(shown);
    if (minimum > shown) text = minimumText;
    return text;
}

AcceptedSettings AcceptedSimSettings(std::int16_t type, std::int16_t subKind) {
    static const std::vector<std::string> kFirst = {"000B", "000C", "000E", "000F", "00AB", "0ABC",
                                                    "ABCD", "100C", "100E", "100F", "10AB", "1ABC"};
    static const std::vector<std::string> kSecond = {"000C", "000E", "000F", "0010", "00AB", "0ABC",
                                                     "ABCD", "100E", "100F", "10AB", "1ABC"};
    static const std::vector<std::string> kThird = {"000B", "000C", "000D", "000E", "000F", "00AB", "0ABC",
                                                    "ABCD", "100C", "100D", "100E", "100F", "10AB", "1ABC"};
    const bool ownKind = subKind != 2 && subKind != 3;
    if (type == 10 || type == 14 || type == 15) return {kFirst, "0080"};
    if (type == 11 || type == 13) return {kSecond, "0117"};
    if (type == 21 || type == 22 || type == 24) return {kThird, "0080"};
    if (!ownKind) return {kThird, "0080"};
    if (type == 12 || type == 20 || type == 23) return {kFirst, "0080"};
    return {{}, "0080"};
}

std::string ProposedManualMotorName(std::int16_t amplifierType) {
    if (amplifierType == 15) return "MT-PC05   ";
    if (amplifierType >= 20) return "MT-PA005";
    return "MT-PD005   ";
}

int FindSimMotorLine(const std::string& motorName, const std::vector<std::string>& lines) {
    const std::string name = text::Trim(motorName);
    std::string first, second;
    const std::int16_t slash = app::JpnInStr(1, motorName, "/");
    const bool alternatives = slash > 0;
    if (alternatives) {
        first = text::Trim(app::JpnLeft(motorName, slash - 1));
        second = text::Trim(app::JpnMid(motorName, static_cast<std::int16_t>(slash + 1), 0));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = text::Trim(app::JpnLeft(lines[i], 13));
        const bool match = alternatives ? (key == first || key == second) : key == name;
        if (match) return static_cast<int>(i);
    }
    return -1;
}

double MotorLineNumber(const std::string& line, int first, int last) {
    const std::string field =
        text::Trim(app::JpnMid(line, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last - first + 1)));
    return vb::CDbl(field);
}

void LookUpSimMotor() {
    std::vector<std::string> lines = graph::ReadMotorConstantLines();
    for (std::string& line : lines) app::ToLocaleDecimal(line);
    const int found = FindSimMotorLine(tuning::SimMotorName, lines);
    SimTorqueLimit = 0;
    SimRatedSpeed = 3000;
    SimMaxSpeed = 4500;
    if (found < 0) {
        tuning::SimMotorName.clear();
        return;
    }
    const std::string& line = lines[static_cast<std::size_t>(found)];
    if (SimFromAnalyzer) {
        const double torque = MotorLineNumber(line, 24, 29);
        const double rated = MotorLineNumber(line, 100, 105);
        const double maximum = MotorLineNumber(line, 106, 111);
        SimMotorLine = line;
        SimTorqueLimit = torque;
        SimRatedSpeed = rated;
        SimMaxSpeed = maximum;
    }
    tuning::SimMotorName = app::JpnLeft(line, 13);
}

}  // namespace twr::simulation
