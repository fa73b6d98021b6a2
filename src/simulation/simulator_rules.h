// The simulator window's decisions: the response level's limits, the VIC spinner's steps below
// 1.0, the accepted parameter-block settings before gains are read from the amplifier, the motor
// proposed for manual machine data and the lookup of the analyzer's motor in the motor constant
// file when the window opens. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::simulation {

// The highest response level of the amplifier type: 15 below type 20, else 32.
std::int16_t SimLevelUpperLimit(std::int16_t amplifierType);
// One step of the level up or down, kept within 1 and the type's upper limit.
std::int16_t SteppedSimLevel(std::int16_t level, bool up, std::int16_t amplifierType);

// The VIC box's text after its spinner wrote `boxValue`: below 1.0 VIC moves in steps of the
// VIC row's minimum `minimum` (as Single, like the last accepted VIC `last`); `minimumText` is
// that row's minimum as it stands in the table.
std::string VicSpinnerText(double boxValue, float last, float minimum, const std::string& minimumText);

// The parameter-block settings (SimParamTable row 1) under which the amplifier's gains may be
// read, and the message shown for any other value. The list is empty for a type and sub-kind
// that has none; such an amplifier gets "0080" for every value.
struct AcceptedSettings {
    std::vector<std::string> values;
    const char* message = "0080";
};
AcceptedSettings AcceptedSimSettings(std::int16_t amplifierType, std::int16_t subKind);

// The motor proposed for manual machine data: type 15 "MT-PC05   ", 20 and above "MT-PA005",
// else "MT-PD005   ".
std::string ProposedManualMotorName(std::int16_t amplifierType);

// The first of `lines` (each already through ToLocaleDecimal) whose first 13 characters, trimmed,
// equal the trimmed name or, when the name holds "/", the part before the first "/" or else the
// part after it. -1 when none matches.
int FindSimMotorLine(const std::string& motorName, const std::vector<std::string>& lines);

// The lookup of SimMotorName in the data folder's motor constant file when the simulator window
// opens, with its three outcomes by SimFromAnalyzer: the matched line's name in SimMotorName and,
// from the analyzer, its line in SimMotorLine with its torque limit and speeds. Raises VbError
// when the file cannot be read (the window's opening reports it).
void LookUpSimMotor();

// The number in columns first to last (counted from 1) of a motor constant line whose decimal
// points were already turned into the user's symbol; VbError 13 for anything else.
double MotorLineNumber(const std::string& line, int first, int last);

}  // namespace twr::simulation
