// The rules of the electronic gear and command pulse dialogs: the motor speed the gear values give
// for a command of 1 000 000 pulses per second, the encoder resolution it is worked out with, the
// pulse choice held in PA13's last two digits, and writing either set to the amplifier with a
// read-back of every value written. The dialogs (src/params/gui/gear_pulse_dialogs) show them.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::params {

// The encoder resolution of the current amplifier's motor (diagnosis item 21 on CurrentComm); an
// empty or unusable answer, or none, stands for 262144 (131072 on type 25).
std::int32_t EncoderResolution(std::int16_t amplifierType);

// Type 23, and type 20 of sub-kind 2, set the gear only (PA06, PA07), never PA05.
bool GearOnly(std::int16_t amplifierType, std::int16_t subKind);

// What the speed figure is worked out from: the field texts as typed and the amplifier.
struct GearFigureInput {
    std::string p5, cmx, cdv;  // PA05, PA06, PA07
    std::string l2, l3;        // parameters 2 and 3 of the eleventh group (sub-kind 2 only)
    std::int32_t resolution = 262144;
    std::int16_t amplifierType = 20;
    std::int16_t subKind = 0;
};

// The speed figure as Label2 shows it: the whole number of revolutions per minute (halves to
// even), "----" when it is nine characters or longer than that, when a field it uses is empty or
// not a number, or when a divisor of the formula is 0. typeRows false leaves out the rows of type
// 23 and sub-kind 2 (the figure after a "0" typed into the PA05 field); gearMode forces the gear
// rows (the gear option).
std::string GearSpeedFigure(const GearFigureInput& in, bool typeRows = true, bool gearMode = false);
// The sub-kind-2 figure as the dialog shows it when it opens: the number with its decimals, and
// "----" also when L2 is 0 (and, as with GearSpeedFigure, when a field is unusable or a divisor
// is 0).
std::string SubKindFigureAtLoad(const GearFigureInput& in);

// The choice (0 to 5) PA13's table field selects: the logic digit (character 3, character 2 on
// type 25) and the form digit (the last non-blank character). Choices 0 to 2 are the positive
// logic (digit 0, as the basic page names it and the upper pictures show), 3 to 5 the negative
// logic (digit 1). -1 when the logic digit is not 0 or 1 or the form digit is above 2: no choice.
int PulseChoiceOf(const std::string& pa13Field, std::int16_t amplifierType);
// PA13's new value for a choice: its leading digits (two, one on type 25) of `from`, trimmed,
// then the logic digit (0 for choices 0 to 2, else 1) and the form digit (choice mod 3).
std::string PulseValueOf(const std::string& from, int choice, std::int16_t amplifierType);

// How a Write to the amplifier ended.
enum class AmplifierWrite {
    Verified,  // every value read back as written ("0288" or "0021" shown)
    Differs,   // a value read back differs ("0008" shown)
    Stopped,   // a run-time error already reported; no result message
    Refused,   // a communication failure the result checker did not accept: Write goes disabled
};

// Writes the PA parameters `numbers` (decimal texts) with `values`, reads each back and compares
// the texts exactly: "0288" when all are equal (then the values are stored into ParamTable),
// "0008" when one differs (the table unchanged).
AmplifierWrite WriteGearValues(const std::vector<std::string>& numbers, const std::vector<std::string>& values);

// Reads PA13 from the amplifier, writes its leading digits with the choice's logic and form
// digits, and reads it back: "0021" when it reads back as written, "0008" when not. The table is
// not changed. newValue holds the value written.
AmplifierWrite WritePulseChoice(int choice, std::int16_t amplifierType, std::string& newValue);

}  // namespace twr::params
