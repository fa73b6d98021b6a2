/*
 * Prepares the math library's inputs from the parameter rows and machine data, calls it, and
 * copies its answers back as row texts, margins and curves. RunFbTuning drives the order: each
 * machine first gets a model, then the model's response, then in full mode the rows are tuned, and
 * the loop responses come last from the rows as stored. The steps share no state but the record
 * and the machine list, so each relies on what the one before wrote there. Library vectors carry a
 * header before their values, two numbers for a matrix and three for a block array, and the index
 * arithmetic depends on it.
 */
#include "advgs/engine/fb_tuning.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "advgs/engine/engine_errors.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace fb_tuning_detail {

// The fifteen items of the tuning vector, in the library's order, and which are hexadecimal words.
constexpr std::array<const char*, 15> kFbItems{"FILT", "VRFT", "GD2",  "PG1", "PG2",  "VG2",  "VIC", "NH1",
                                               "NHQ1", "NH2",  "NHQ2", "LPF", "VRF1", "VRF2", "VFBF"};
// Parallel to kFbItems, as is the one-decimal table: index k means the same item in all three and
// in the tuning vector, so a change of order must be made in each of them.
constexpr std::array<bool, 15> kFbItemIsHex{true, true,  false, false, false, false, false, false,
                                            true, false, true,  false, false, false, true};
// Items written back with one decimal; the other decimal items as their plain decimal text.
constexpr std::array<bool, 15> kFbItemOneDecimal{false, false, true,  false, false, false, true, false,
                                                 false, false, false, false, true,  true,  false};

// Points of each machine response the library is given.
constexpr long kFbPoints = 500;
// The speed and position loops' periods the loop responses are computed at.
constexpr double kFbSpeedLoopPeriod = 5.555555555e-05;
// Four speed loop periods: 4 x 5.555555555e-05 gives 0.0002222222222.
constexpr double kFbPositionLoopPeriod = 0.00022222222222;

// Returns a copy of the text, so editing it leaves the record alone; a changed value goes back
// through FbStoreValue.
std::string FbRowValue(const HeaData& record, const char* abbrev) {
    HeaParamRow row;
    GetHeaParam(row, record, abbrev);
    return row.Value;
}

// Stores `value` as the Value of every row of `abbrev` in the gain, filter and vibration tables.
void FbStoreValue(HeaData& record, const char* abbrev, const std::string& value) {
    // Rows sharing an abbreviation all receive the value and so stay equal; an abbreviation found
    // in none of the three tables changes nothing.
    for (auto* rows : {&record.GainRows, &record.FilterRows, &record.VibSupRows})
        for (HeaParamRow& row : *rows)
            if (row.Abbrev == abbrev) row.Value = value;
}

// A hexadecimal word text as a number; an empty text, like anything but hexadecimal digits,
// raises 13.
double FbHexNumber(const std::string& text) {
    if (text::Trim(text).empty()) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return HexNumberOf(text);
}

// The tuning vector (15 x 1) of the item texts.
std::vector<double> FbTuningVector(const std::array<std::string, 15>& texts) {
    // Two header values come first, so item k lies at 2 + k: GD2, item 2, is element 4.
    // RunFbGainTune reads the tuned values back from the same places.
    std::vector<double> v = kinemath::Matrix(15, 1);
    for (std::size_t k = 0; k < texts.size(); ++k)
        v[2 + k] = kFbItemIsHex[k] ? FbHexNumber(texts[k]) : vb::CDbl(text::Trim(texts[k]));
    return v;
}

// Keeps the order of kFbItems, which lets callers replace single items by index before the vector
// is built.
std::array<std::string, 15> FbRowTexts(const HeaData& record) {
    std::array<std::string, 15> texts;
    for (std::size_t k = 0; k < kFbItems.size(); ++k) texts[k] = FbRowValue(record, kFbItems[k]);
    return texts;
}

// A word text with its digit `digit` (1 to 4, from the left) replaced by the switch `mode`.
std::string FbWithDigit(const std::string& word, int digit, std::int32_t mode) {
    const std::string d = std::to_string(mode);
    // The word is expected to have four characters. With mode 2, "1234" becomes "1232" for digit 4
    // and "1224" for digit 3; a digit other than 4 is handled as the third.
    if (digit == 4) return text::Left(word, 3) + d;
    return text::Left(word, 2) + d + (word.empty() ? std::string() : word.substr(word.size() - 1));
}

// The response the library is given for a machine: measured, or the model's when `useModel`.
struct FbResponse {
    const std::vector<double>* freq;
    const std::vector<double>* gain;
    const std::vector<double>* phase;
};
// Hands out pointers into the machine's own lists, so the result is valid only while that machine
// exists and stays in place.
FbResponse FbResponseOf(const HeaMachineData& m, bool useModel) {
    if (useModel) return {&m.ModelFreq, &m.ModelGain, &m.ModelPhase};
    return {&m.Freq, &m.Gain, &m.Phase};
}

// Point j of a response list; a list shorter than the points the library is given raises 9.
double FbPoint(const std::vector<double>& list, long j) {
    if (j >= static_cast<long>(list.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return list[static_cast<std::size_t>(j)];
}

// The frequency vector of machine 0 and the gain and phase block arrays of every machine.
struct FbMachineArrays {
    std::vector<double> freq, gain, phase;
};
FbMachineArrays FbArraysOf(const std::vector<HeaMachineData>& machines, long positions, bool useModel) {
    // Checked before machines[0] is touched; with at least one position and a machine for each,
    // the indexing below stays in range.
    if (positions < 1 || static_cast<long>(machines.size()) < positions) vb::RaiseVbError(vb::VbErrSubscript);
    FbMachineArrays a;
    a.freq = kinemath::Matrix(1, kFbPoints);
    a.gain = kinemath::BlockArray(kFbPoints, positions);
    a.phase = kinemath::BlockArray(kFbPoints, positions);
    // Only machine 0 supplies frequencies, so the gains and phases of all positions are passed
    // against its frequency points.
    const FbResponse first = FbResponseOf(machines[0], useModel);
    for (long j = 0; j < kFbPoints; ++j) a.freq[static_cast<std::size_t>(2 + j)] = FbPoint(*first.freq, j);
    for (long k = 0; k < positions; ++k) {
        const FbResponse r = FbResponseOf(machines[static_cast<std::size_t>(k)], useModel);
        for (long j = 0; j < kFbPoints; ++j) {
            // Three header values, then 500 points per position: position 0 starts at element 3,
            // position 1 at 503.
            const auto at = static_cast<std::size_t>(3 + k * kFbPoints + j);
            a.gain[at] = FbPoint(*r.gain, j);
            a.phase[at] = FbPoint(*r.phase, j);
        }
    }
    return a;
}

// Machine 0 stands for the motor of all positions. The division by 10000 is the same scaling that
// IdentifyMachineModel applies to its total inertia.
double FbMotorInertia(const std::vector<HeaMachineData>& machines) {
    if (machines.empty()) vb::RaiseVbError(vb::VbErrSubscript);
    return machines[0].MotorInertia / 10000.0;
}

// The values of a 1 x n vector the library returned, n from its header.
std::vector<double> FbVectorValues(const std::vector<double>& v) {
    const auto n = static_cast<std::size_t>(v.at(1));
    // Refuses a header that promises more values than the vector holds, since the range copied
    // next would run past its end. A vector too short to have a header already fails in at(1).
    if (v.size() < 2 + n) vb::RaiseVbError(vb::VbErrSubscript);
    return {v.begin() + 2, v.begin() + 2 + static_cast<std::ptrdiff_t>(n)};
}

// Block k of a block array the library returned, its points per position from its header.
std::vector<double> FbBlockValues(const std::vector<double>& block, long k) {
    const auto points = static_cast<long>(block.at(1));
    // Blocks follow each other after three header values; with 500 points, block 2 starts at 3 + 2
    // x 500 = 1003.
    const auto first = static_cast<std::size_t>(3 + k * points);
    if (block.size() < first + static_cast<std::size_t>(points)) vb::RaiseVbError(vb::VbErrSubscript);
    return {block.begin() + static_cast<std::ptrdiff_t>(first),
            block.begin() + static_cast<std::ptrdiff_t>(first) + points};
}

// The library's status number becomes the detail text, and the caller chooses the message and its
// style.
void FbShowStatus(const char* number, std::int32_t status, std::int16_t style) {
    app::ShowMessage(number, std::to_string(status), style, 0);
}

// Writes the filter switches of the F/B settings into their words before a full tuning. NHQ2
// keeps its width and depth digits: only its switch digit changes.
void FbWriteSwitches(HeaData& record) {
    // FILT and VRFT are replaced as whole words, so mode 1 gives "0001" and earlier digits are
    // lost; NHQ2 and VFBF have one digit exchanged and keep the rest.
    FbStoreValue(record, "FILT", vb::Format(record.Notch1Mode, "0000"));
    FbStoreValue(record, "NHQ2", FbWithDigit(FbRowValue(record, "NHQ2"), 4, record.Notch2Mode));
    FbStoreValue(record, "VFBF", FbWithDigit(FbRowValue(record, "VFBF"), 3, record.LowPassMode));
    FbStoreValue(record, "VRFT", vb::Format(record.VibSupMode, "0000"));
}

}  // namespace fb_tuning_detail

using namespace fb_tuning_detail;

// Two flags make up the result: `ran` is false when a run-time error was shown as "0039", `ok`
// stays false when the library refused and its own message was shown. The other steps below report
// in the same way.
bool IdentifyMachineModel(HeaMachineData& machine, const HeaData& record) {
    bool ok = false;
    const bool ran = RunEngineStep([&] {
        const double gd2 = vb::CDbl(text::Trim(FbRowValue(record, "GD2")));
        // GD2 is a ratio to the motor's inertia, hence the added 1 for the motor itself: GD2 1.5
        // with MotorInertia 2 gives 2.5 x 2 / 10000 = 0.0005.
        double totalInertia = (gd2 + 1.0) * machine.MotorInertia / 10000.0;
        double wmax = 0.0;
        // The library works on copies, and they are moved into the machine only after the status
        // test, so a refusal or an error leaves the earlier model whole.
        std::vector<double> a = machine.ModelA, b = machine.ModelB, c = machine.ModelC, d = machine.ModelD;
        const std::int32_t status = kinemath::VXRD_F2DSS_1(
            a, b, c, d, totalInertia, wmax, kinemath::Vector(machine.Tm222), kinemath::Vector(machine.Wr222),
            kFbModelPeriod, kinemath::Vector(machine.Gain), kinemath::Vector(machine.Phase),
            kinemath::Vector(machine.Freq), static_cast<std::int32_t>(kFbPoints));
        if (status != KINEMATH_OK) {
            FbShowStatus("0114", status, app::kStyleExclamation);
            return;
        }
        machine.ModelA = std::move(a);
        machine.ModelB = std::move(b);
        machine.ModelC = std::move(c);
        machine.ModelD = std::move(d);
        ok = true;
    });
    return ran && ok;
}

// Needs the four model matrices in place. ss_dbode fills one combined response, and divide_freq
// splits it into separate gain, phase and frequency vectors.
bool CalcMachineFreqResponse(HeaMachineData& machine) {
    bool ok = false;
    const bool ran = RunEngineStep([&] {
        // The buffers are sized for kFbPoints frequencies, the number of points FbArraysOf later
        // reads from each list.
        std::vector<double> bode(kinemath::CombinedResponseSize(kFbPoints));
        const std::vector<double> freq = kinemath::Vector(machine.Freq);
        std::int32_t status = kinemath::ss_dbode(bode, machine.ModelA, machine.ModelB, machine.ModelC, machine.ModelD,
                                                 kFbModelPeriod, freq);
        if (status != KINEMATH_OK) {
            FbShowStatus("0114", status, app::kStyleExclamation);
            return;
        }
        std::vector<double> gain(kinemath::MatrixSize(1, kFbPoints)), phase(gain.size()), w(gain.size());
        status = kinemath::divide_freq(bode, gain, phase, w);
        if (status != KINEMATH_OK) {
            FbShowStatus("0114", status, app::kStyleExclamation);
            return;
        }
        // All three lists are taken out before the first is stored, so a bad header in one cannot
        // leave the machine with curves from different runs.
        std::vector<double> modelGain = FbVectorValues(gain), modelPhase = FbVectorValues(phase),
                            modelFreq = FbVectorValues(w);
        machine.ModelGain = std::move(modelGain);
        machine.ModelPhase = std::move(modelPhase);
        machine.ModelFreq = std::move(modelFreq);
        ok = true;
    });
    return ran && ok;
}

// Builds the tuning vector from the rows, lets the library overwrite it, and turns the answer back
// into row texts. With SearchOption71 set it reads the model's response, so
// CalcMachineFreqResponse must have run for the machines first.
bool RunFbGainTune(HeaData& record, const std::vector<HeaMachineData>& machines) {
    bool ok = false;
    const bool ran = RunEngineStep([&] {
        const long positions = record.PositionCount;
        const double jm = FbMotorInertia(machines);
        if (positions < 1 || static_cast<long>(machines.size()) < positions) vb::RaiseVbError(vb::VbErrSubscript);
        std::vector<double> inertias = kinemath::BlockArray(1, positions);
        for (long k = 0; k < positions; ++k) {
            const double total = machines[static_cast<std::size_t>(k)].TotalInertia;
            // A total below the motor's own inertia is raised to it: 0.00015 against a motor of
            // 0.0002 is passed as 0.0002. TotalInertia is compared undivided, so it must already
            // be in the scaled unit of `jm`.
            inertias[static_cast<std::size_t>(3 + k)] = total < jm ? jm : total;
        }
        const FbMachineArrays arrays = FbArraysOf(machines, positions, record.SearchOption71);

        std::array<std::string, 15> texts = FbRowTexts(record);
        // In this mode the amplifier's identified ratio replaces the GD2 row's text, at index 2 of
        // kFbItems. It changes only the local copy; the row itself is written after a successful
        // tuning.
        if (record.InertiaMode == 0) texts[2] = vb::CStr(record.AmpIdent.InertiaRatio);
        auto switchDigit = [](std::string& word, int digit, std::int32_t mode, std::int32_t highest) {
            // A mode outside 0 to `highest` leaves the digit as the row has it.
            if (mode >= 0 && mode <= highest) word = FbWithDigit(word, digit, mode);
        };
        // The indices are places in kFbItems: 0 is FILT, 10 NHQ2, 14 VFBF and 1 VRFT.
        switchDigit(texts[0], 4, record.Notch1Mode, 2);
        switchDigit(texts[10], 4, record.Notch2Mode, 2);
        switchDigit(texts[14], 3, record.LowPassMode, 1);
        switchDigit(texts[1], 4, record.VibSupMode, 2);
        std::vector<double> tuning = FbTuningVector(texts);

        std::vector<double> diagnosis = kinemath::Matrix(1, 13), spare = kinemath::Matrix(1, 13);
        // `tuning` is both input and output: it goes in with the present items and is read below
        // as the tuned ones.
        const std::int32_t status = kinemath::KC_FBGainTune_1(
            tuning, static_cast<std::int32_t>(positions), 0, vb::CDbl(text::Trim(record.Margins.GainMargin.Value)),
            vb::CDbl(text::Trim(record.Margins.PhaseMargin.Value)), jm, inertias, 0, arrays.freq, arrays.gain,
            arrays.phase, diagnosis, spare);
        if (status != KINEMATH_OK) {
            FbShowStatus("0430", status, app::kStyleOk);
            return;
        }
        // All fifteen texts are formed before the first row is written, so an error while
        // converting one leaves the rows unchanged.
        std::array<std::string, 15> tuned;
        for (std::size_t k = 0; k < kFbItems.size(); ++k) {
            const double v = tuning[2 + k];
            if (kFbItemIsHex[k]) {
                std::string hex = vb::Hex(v);
                // Padding to four digits keeps the digit places that FbWithDigit counts from the
                // left: 18 is hexadecimal "12" and is stored as "0012".
                if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
                tuned[k] = hex;
            } else if (kFbItemOneDecimal[k]) {
                tuned[k] = vb::Format(v, "0.0");
            } else {
                tuned[k] = vb::CStr(v);
            }
        }
        for (std::size_t k = 0; k < kFbItems.size(); ++k) FbStoreValue(record, kFbItems[k], tuned[k]);
        ok = true;
    });
    return ran && ok;
}

bool CalcLoopFreqResponse(HeaData& record, const std::vector<HeaMachineData>& machines,
                          std::vector<FbLoopResponse>& loopResponses) {
    bool ok = false;
    const bool ran = RunEngineStep([&] {
        const long positions = record.PositionCount;
        // Reads the row texts again instead of taking over the tuned numbers, so the curves and
        // margins match the rounded values in the rows: a tuned VIC of 12.34 is stored, and used
        // here, as 12.3.
        const std::vector<double> tuning = FbTuningVector(FbRowTexts(record));
        const FbMachineArrays arrays = FbArraysOf(machines, positions, record.SearchOption71);
        const double jm = FbMotorInertia(machines);

        // Each position has two values in every margin array, one for MarginResults and one for
        // MarginResults2.
        const std::size_t marginSize = kinemath::BlockArraySize(2, positions);
        const std::size_t vectorSize = kinemath::MatrixSize(1, kFbPoints);
        const std::size_t blockSize = kinemath::BlockArraySize(kFbPoints, positions);
        std::vector<double> gm(marginSize), pm(marginSize), pmFreq(marginSize), gmFreq(marginSize);
        std::vector<double> freq12(vectorSize), freq34(vectorSize);
        std::array<std::vector<double>, 8> blocks;
        for (auto& b : blocks) b.assign(blockSize, 0.0);
        // The argument order fixes the meaning of `blocks`: 0 to 3 are gain and phase of curves 1
        // and 2, which go with freq12, and 4 to 7 those of curves 3 and 4, with freq34.
        const std::int32_t status = kinemath::KC_PVloopFR(
            gm, pm, pmFreq, gmFreq, freq12, blocks[0], blocks[1], blocks[2], blocks[3], freq34, blocks[4], blocks[5],
            blocks[6], blocks[7], static_cast<std::int32_t>(positions), jm, kFbSpeedLoopPeriod, kFbPositionLoopPeriod,
            arrays.freq, arrays.gain, arrays.phase, tuning);
        if (status != KINEMATH_OK) {
            FbShowStatus("0431", status, app::kStyleOk);
            return;
        }

        // Built aside first, so that a malformed answer leaves the record and the curves as they were.
        std::vector<HeaMarginSet> first(static_cast<std::size_t>(positions)), second(first.size());
        auto numberText = [](double v) { return vb::CStr(v); };
        for (long k = 0; k < positions; ++k) {
            const auto i = static_cast<std::size_t>(k);
            // After the three header values the pairs follow by position: position 0 has elements
            // 3 and 4, position 1 has 5 and 6.
            const auto a = static_cast<std::size_t>(3 + 2 * k), b = a + 1;
            first[i].GainMargin.Value = numberText(gm.at(a));
            second[i].GainMargin.Value = numberText(gm.at(b));
            first[i].PhaseMargin.Value = numberText(pm.at(a));
            second[i].PhaseMargin.Value = numberText(pm.at(b));
            // Margin frequencies are converted to Hz, 62.83185308 rad/s becoming 10, while the
            // curves' frequencies further down stay in rad/s.
            first[i].GainMargin.Frequency = numberText(gmFreq.at(a) / kFbRadPerHz);
            second[i].GainMargin.Frequency = numberText(gmFreq.at(b) / kFbRadPerHz);
            first[i].PhaseMargin.Frequency = numberText(pmFreq.at(a) / kFbRadPerHz);
            second[i].PhaseMargin.Frequency = numberText(pmFreq.at(b) / kFbRadPerHz);
        }
        const std::vector<double> w12 = FbVectorValues(freq12), w34 = FbVectorValues(freq34);
        std::vector<FbLoopResponse> curves(static_cast<std::size_t>(positions));
        for (long k = 0; k < positions; ++k) {
            FbLoopResponse& c = curves[static_cast<std::size_t>(k)];
            c.Freq1 = c.Freq2 = w12;
            c.Gain1 = FbBlockValues(blocks[0], k);
            c.Phase1 = FbBlockValues(blocks[1], k);
            c.Gain2 = FbBlockValues(blocks[2], k);
            c.Phase2 = FbBlockValues(blocks[3], k);
            c.Freq3 = c.Freq4 = w34;
            c.Gain3 = FbBlockValues(blocks[4], k);
            c.Phase3 = FbBlockValues(blocks[5], k);
            c.Gain4 = FbBlockValues(blocks[6], k);
            c.Phase4 = FbBlockValues(blocks[7], k);
        }
        // The three results change only here, after every value has been read and converted, so
        // margins and curves always belong to the same run.
        record.MarginResults = std::move(first);
        record.MarginResults2 = std::move(second);
        loopResponses = std::move(curves);
        ok = true;
    });
    return ran && ok;
}

bool RunFbTuning(HeaData& record, std::vector<HeaMachineData>& machines, std::vector<FbLoopResponse>& loopResponses,
                 std::int16_t mode) {
    // A negative count is taken as 0 before the cast, as it would otherwise become a huge unsigned
    // number; 0 is then refused below.
    const auto positions = static_cast<std::size_t>(record.PositionCount < 0 ? 0 : record.PositionCount);
    if (machines.size() < positions || positions == 0) {
        // This test runs outside RunEngineStep, so it shows the message itself instead of raising
        // the error.
        ShowEngineFailure(vb::VbErrSubscript);
        return false;
    }
    for (std::size_t k = 0; k < positions; ++k) {
        HeaMachineData& m = machines[k];
        if (record.InertiaMode == 1) {
            if (!IdentifyMachineModel(m, record)) return false;
        } else {
            // The saved matrices are copied, not moved, so they can be restored again on the next
            // run.
            m.ModelA = m.SavedModel[0];
            m.ModelB = m.SavedModel[1];
            m.ModelC = m.SavedModel[2];
            m.ModelD = m.SavedModel[3];
        }
    }
    // Runs in both modes and after either source of the model, so that the response lists fit the
    // matrices now in the machine.
    for (std::size_t k = 0; k < positions; ++k)
        if (!CalcMachineFreqResponse(machines[k])) return false;
    if (mode == kFbTuneFull) {
        // The switches must be in the rows before the tuning, which reads its item texts from
        // them.
        FbWriteSwitches(record);
        if (!RunFbGainTune(record, machines)) return false;
    }
    return CalcLoopFreqResponse(record, machines, loopResponses);
}

}  // namespace twr::advgs
