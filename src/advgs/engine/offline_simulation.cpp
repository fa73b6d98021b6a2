/*
 * Turns one gain set, machine model, motor and command into the number vectors of the simulation
 * library, runs it and turns the traces and evaluation values into a SimResponse, a result entry
 * and, if asked for, a graph file. The Core functions take the global settings as a context
 * argument and hand any message back, which lets pool workers call them; their counterparts
 * without Core read the globals and show the message. A simulation status of -1 is success, 0
 * stops the caller, and 3 or more is a failed simulation whose evaluation values are -1.0.
 */
#include "advgs/engine/offline_simulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <stdexcept>

#include "advgs/engine/result_table.h"
#include "advgs/io/amp_params.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// The parameter vector's rows, in the library's order.
constexpr std::array<const char*, 32> kParamOrder{"FBP",  "CMX",  "CDV",  "INP",  "TLP",  "TLN",  "FILT", "VRFT",
                                                  "PST",  "FFC",  "FFCF", "GD2",  "PG1",  "PG2",  "VG2",  "VIC",
                                                  "VFF",  "NH1",  "NHQ1", "NH2",  "NHQ2", "LPF",  "VRF1", "VRF2",
                                                  "VRF3", "VRF4", "VFBF", "BOP1", "TGW1", "TGW2", "TGW3", "COP3"};
constexpr std::array<const char*, 7> kHexParams{"FILT", "VRFT", "NHQ1", "NHQ2", "VFBF", "BOP1", "COP3"};
// The graph's tuning record, and the items of it written with "." as the decimal point.
constexpr std::array<const char*, 15> kTuningParams{"ATU", "RSP", "FILT", "VRFT", "GD2",  "PG1",  "PG2", "VG2",
                                                    "VIC", "NH1", "NHQ1", "NH2",  "NHQ2", "VRF1", "VRF2"};

// The value text GetHeaParam gives for `abbrev` (empty without a row).
std::string ParamValue(const HeaData& settings, const std::string& abbrev) {
    HeaParamRow row;
    GetHeaParam(row, settings, abbrev);
    return row.Value;
}

// Returns a default signal for a channel the record does not have, so callers can read three or
// four channels without checking. Otherwise the reference is valid while `channels` is unchanged.
const HeaSignal& Channel(const std::vector<HeaSignal>& channels, std::size_t k) {
    static const HeaSignal none{};
    return k < channels.size() ? channels[k] : none;
}

// Collects the 32 parameter texts, corrects some of them for the amplifier and the target, and
// converts them at the end. The corrections work on texts, so each has to come before that last
// loop.
std::vector<double> ParameterVector(const OfflineSimContext& ctx, const HeaData& settings,
                                    const HeaMotorConstants& motor) {
    std::array<std::string, 32> values;
    for (std::size_t k = 0; k < kParamOrder.size(); ++k) values[k] = ParamValue(settings, kParamOrder[k]);
    // An abbreviation missing from kParamOrder throws std::out_of_range, which Guarded reports as
    // a subscript error.
    auto at = [&](const char* abbrev) -> std::string& {
        for (std::size_t k = 0; k < kParamOrder.size(); ++k)
            if (std::string_view(kParamOrder[k]) == abbrev) return values[k];
        throw std::out_of_range(abbrev);
    };
    const std::int16_t type = ctx.AmplifierType;
    const std::int16_t sub = ctx.AmplifierSubKind;

    // In-position range: the target in pulses, scaled and kept inside the range's ends.
    {
        // With a target of 10 and a PulseScale of 2 the value is 20; the range "1-15" brings it
        // down to 15. The range is split at its first "-", and one without it raises an error.
        const double inp = vb::Round(NumberOfSetting(settings.Target.InPosition.Value) * settings.Target.PulseScale);
        const std::string& range = settings.Target.InPosition.Range;
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos) vb::RaiseVbError(vb::VbErrSubscript);
        const double lower = NumberOfSetting(range.substr(0, dash));
        const double upper = NumberOfSetting(range.substr(dash + 1));
        double v = inp;
        if (v > upper)
            v = upper;
        else if (v < lower)
            v = lower;
        at("INP") = vb::Str(v);
    }
    at("VFF") = "0";
    // The first case clears FBP as well; the remaining kinds of type 23 fall to the second, which
    // clears PST alone.
    if (type == 23 && sub == 0) {
        at("FBP") = "0";
        at("PST") = "0";
    } else if (type == 21 || type == 22 || type == 24 || type == 23) {
        at("PST") = "0";
    }
    for (const char* limit : {"TLP", "TLN"})
        if (NumberOfSetting(at(limit)) > 100.0) at(limit) = "100.0";
    // The held text is taken before the next line can replace CMX, because the CDV rule asks for
    // the record's own value. That rule wants exactly "0", so any other text with the value 0
    // replaces CMX but leaves CDV.
    const std::string cmxHeld = ParamValue(settings, "CMX");
    if (NumberOfSetting(at("CMX")) == 0.0) at("CMX") = type == 23 ? motor.Col80To89 : "1";
    if (cmxHeld == "0" && type != 23) at("CDV") = "-1";
    if (type == 23 && sub == 0) {
        const std::string sty = ParamValue(settings, "STY");
        std::string& cop3 = at("COP3");
        // Keeps the first three characters and puts "0" after them: "1115" becomes "1110".
        if (sty.starts_with("1")) cop3 = cop3.substr(0, 3) + "0";
    }

    // A library matrix starts with its row and column counts, so the values begin at index 2.
    std::vector<double> vector = kinemath::Matrix(32, 1);
    for (std::size_t k = 0; k < kParamOrder.size(); ++k) {
        const bool hex = std::find_if(kHexParams.begin(), kHexParams.end(), [&](const char* h) {
                             return std::string_view(h) == kParamOrder[k];
                         }) != kHexParams.end();
        vector[2 + k] = hex ? HexNumberOf(values[k]) : NumberOfSetting(values[k]);
    }
    return vector;
}

PendingOfflineMessage Message(const char* number, std::string detail, std::int16_t buttons = 0) {
    return PendingOfflineMessage{number, std::move(detail), buttons, 0};
}

// Runs a step; a run-time fault becomes "0039" with its number and result 0.
template <typename Step>
std::int16_t Guarded(PendingOfflineMessage& message, Step&& step) {
    // Exception types not caught here travel on to the caller; on a pool worker Execute has a
    // handler for them.
    int number = 0;
    try {
        return step();
    } catch (const vb::VbError& e) {
        number = e.number;
    } catch (const std::out_of_range&) {
        number = vb::VbErrSubscript;
    } catch (const std::bad_alloc&) {
        number = vb::VbErrOutOfMemory;
    } catch (const std::length_error&) {
        number = vb::VbErrOutOfMemory;
    }
    message = Message("0039", std::to_string(number), app::kStyleExclamation);
    return 0;
}

}  // namespace

// Copies the globals at the moment of the call; a pool made from this context does not see later
// changes.
OfflineSimContext CurrentOfflineSimContext() {
    return OfflineSimContext{app::AmplifierType, app::AmplifierSubKind, graph::GraphMltMode, app::SpecialFlag};
}

void ShowPendingOfflineMessage(const PendingOfflineMessage& message) {
    if (!message.Empty()) app::ShowMessage(message.Number, message.Detail, message.Buttons, message.Lines);
}

// Runs one simulation from the unit conversion to the filled response. `showMessages` chooses how
// a positive library status ends: with it the function sets a message and returns 0, without it
// the caller gets the status plus 2 and -1.0 in the evaluation values. Nothing is displayed here
// in either case, so it can run on a worker.
std::int16_t SimulateMachineCore(const OfflineSimContext& ctx, const HeaData& settings, const HeaMachineData& machine,
                                 const CommandWaveform& command, const HeaMotorConstants& motor, double sampleStepMs,
                                 SimResponse& response, bool showMessages, PendingOfflineMessage& message) {
    message = {};
    return Guarded(message, [&]() -> std::int16_t {
        const bool linear = ctx.AmplifierSubKind == 2;
        double pitch = 0.0;
        if (linear) {
            // A resolution text that is not numeric ends the simulation with 0 and an empty
            // message, before anything is divided by it.
            if (!vb::IsNumeric(text::ToLocaleDecimalText(text::Trim(motor.EncoderResolutionTenth)))) return 0;
            pitch = NumberOfSetting(motor.EncoderResolutionTenth);
        }
        const std::vector<double> params = ParameterVector(ctx, settings, motor);
        // The library takes these by place, so the order is fixed; the same holds for the drive
        // values below.
        const std::array<double, 7> motorValues{2.0,
                                                NumberOfSetting(motor.Col60To69),
                                                NumberOfSetting(motor.Col14To23),
                                                NumberOfSetting(motor.Col24To29),
                                                NumberOfSetting(motor.Col100To105),
                                                NumberOfSetting(motor.Col106To111),
                                                NumberOfSetting(motor.Col80To89)};
        const std::vector<double> motorVector = kinemath::Matrix(7, 1, motorValues);
        const std::array<double, 5> driveValues{3000.0, NumberOfSetting(motor.Col80To89) / 8192.0 * 200.0,
                                                settings.TorqueVibration[0], settings.TorqueVibration[1],
                                                settings.TorqueVibration[2]};
        const std::vector<double> drive = kinemath::Matrix(5, 1, driveValues);
        // Copied because the waveform is shared with other jobs. In the linear case with a pitch
        // of 200, a sample of 10 becomes 10 * 60 / 2 = 300.
        std::vector<double> samples = command.Samples;
        if (linear)
            for (double& s : samples) s = vb::Round(s * 60.0 / (pitch / 100.0));
        const std::vector<double> commandVector = kinemath::Vector(samples);
        const HeaSignal& ch1 = Channel(settings.OffGsAnalogChannels, 0);
        const HeaSignal& ch2 = Channel(settings.OffGsAnalogChannels, 1);
        const HeaSignal& ch3 = Channel(settings.OffGsAnalogChannels, 2);

        // The output arrays belong to the thread, kept from one simulation to the next: a
        // simulation writes the samples it counts in the header, which is set afresh each time.
        thread_local std::vector<double> eval;
        thread_local std::array<std::vector<double>, 4> traces;
        // Cleared each time, unlike the traces, so no evaluation value of an earlier simulation
        // can remain.
        eval.assign(kinemath::MatrixSize(7, 1), 0.0);
        eval[0] = 7;
        eval[1] = 1;
        for (auto& t : traces) {
            t.resize(kinemath::MatrixSize(1, kOffGsTraceCapacity));
            // The header is reset to full capacity, because the column count is read back after
            // the call as the number of samples written.
            t[0] = 1;
            t[1] = kOffGsTraceCapacity;
        }
        double outPeriod = 0.0;
        std::int32_t simFlag = 0;
        // The sample step is passed in seconds, and outPeriod comes back in seconds too, hence the
        // factor 1000 where TimeMs is filled.
        const std::int32_t status = kinemath::KC_MSim2_1(
            params, motorVector, drive, machine.ModelA, machine.ModelB, machine.ModelC, machine.ModelD, commandVector,
            NumberOfSetting(machine.SampleTime), sampleStepMs / 1000.0, settings.Friction, kOffGsTraceCapacity,
            ch1.SignalCode, ch2.SignalCode, ch3.SignalCode, eval, traces[0], traces[1], traces[2], traces[3], outPeriod,
            simFlag);

        std::int16_t result = -1;
        // Through the + 2 mapping below, a status of -3 would come out as -1.
        if (status < 0) {
            // Only a status of 0 is success; a negative one must not turn into a success code.
            message = Message("0421", std::to_string(status));
            return 0;
        } else if (status == 104) {
            // 104 and 105 have messages of their own, but their codes 106 and 107 follow the same
            // + 2 rule as other failures.
            if (showMessages) {
                message = Message("0084", "");
                return 0;
            }
            result = 106;
        } else if (status == 105) {
            if (showMessages) {
                message = Message("0087", "");
                return 0;
            }
            result = 107;
        } else if (status != 0) {
            if (showMessages) {
                message = Message("0421", std::to_string(status));
                return 0;
            }
            // A status of 1 gives 3, the lowest failure code, which is why the tests below use
            // result >= 3. The upper limit keeps the value inside 16 bits.
            result = static_cast<std::int16_t>(std::min<std::int32_t>(status + 2, 32767));
        }

        // Samples written: the column count of trace 1, after a failure up to its first 0 after
        // sample 0.
        long n = static_cast<long>(traces[0][1]);
        if (!(n >= 0)) n = 0;
        // Together with the line above this holds n between 0 and the capacity, so the copies
        // below stay inside the trace arrays.
        n = std::min<long>(n, kOffGsTraceCapacity);
        // The search starts at sample 1 since sample 0 may itself be 0: samples 0, 4, 7, 0 leave n
        // = 3.
        if (result >= 3)
            for (long i = 1; i < n; ++i)
                if (traces[0][static_cast<std::size_t>(2 + i)] == 0.0) {
                    n = i;
                    break;
                }
        std::array<double, 3> factor{1.0, 1.0, 1.0};
        if (linear) {
            const std::array<std::int16_t, 3> codes{ch1.SignalCode, ch2.SignalCode, ch3.SignalCode};
            // Undoes the command scaling for the signals with these codes: with a pitch of 200 a
            // simulated 300 becomes 300 * 2 / 60 = 10. Other signals stay as the library gives
            // them.
            for (std::size_t k = 0; k < 3; ++k)
                if (codes[k] == 0 || codes[k] == 4 || codes[k] == 64) factor[k] = (pitch / 100.0) / 60.0;
        }
        const auto count = static_cast<std::size_t>(n);
        response.Traces.assign(count, {});
        response.DigitalTrace.assign(count, 0.0);
        response.TimeMs.assign(count, 0.0);
        // The analog traces are held to the 16-bit range. Time is summed from the output period:
        // 0.002 s gives 0, 2 and 4 ms.
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                response.Traces[i][k] = std::clamp(factor[k] * traces[k][2 + i], -32768.0, 32767.0);
            response.DigitalTrace[i] = traces[3][2 + i];
            if (i > 0) response.TimeMs[i] = response.TimeMs[i - 1] + outPeriod * 1000.0;
        }
        // The evaluation values also begin behind the two header entries, so EvalValue1 is
        // eval[2].
        response.EvalValue1 = eval[2];
        response.EvalValue2 = eval[3];
        response.EvalValue3 = eval[4];
        response.EvalValue4 = eval[5];
        response.EvalValue5 = eval[6];
        response.EvalValue6 = eval[7];
        response.EvalValue7 = eval[8];
        std::string gearError;  // a value that cannot be converted stays as simulated
        GearConvertRecord(ctx.AmplifierType, settings, response.EvalValue3, gearError);
        // Has to follow the gear conversion, which would otherwise be applied to the -1.0 mark.
        if (result >= 3)
            for (double* v : {&response.EvalValue1, &response.EvalValue2, &response.EvalValue3, &response.EvalValue4,
                              &response.EvalValue5, &response.EvalValue6, &response.EvalValue7})
                *v = -1.0;
        response.SimFlag = simFlag;
        return result;
    });
}

// Uses the current globals and shows the message at once; worker threads call the Core function
// instead.
std::int16_t SimulateMachine(const HeaData& settings, const HeaMachineData& machine, const CommandWaveform& command,
                             const HeaMotorConstants& motor, double sampleStepMs, SimResponse& response,
                             bool showMessages) {
    PendingOfflineMessage message;
    const std::int16_t result = SimulateMachineCore(CurrentOfflineSimContext(), settings, machine, command, motor,
                                                    sampleStepMs, response, showMessages, message);
    ShowPendingOfflineMessage(message);
    return result;
}

// Drops the last four characters, taken as the file extension: "search.dat" with index 5 gives
// "search-5.gpf". A path of fewer than four characters leaves an empty stem and gives "-5.gpf".
std::string SimulatedGraphPath(const std::string& resultFilePath, std::int32_t resultIndex) {
    const std::string stem = resultFilePath.size() >= 4 ? resultFilePath.substr(0, resultFilePath.size() - 4) : "";
    return stem + "-" + std::to_string(resultIndex) + ".gpf";
}

// Builds the graph record from the response and writes it under SimulatedGraphPath. A caught
// failure is reported by the result 0 alone, without a message.
std::int16_t WriteSimulatedGraphCore(const OfflineSimContext& ctx, const SimResponse& response, const HeaData& settings,
                                     const HeaMotorConstants& motor, std::int32_t resultIndex,
                                     const std::string& resultFilePath) {
    try {
        const HeaSignal& ch3 = Channel(settings.OffGsAnalogChannels, 2);
        graph::GraphFileRecord r;
        r.kind = ch3.SignalName.empty() ? "GRAPH2_FILE" : "GRAPH3_FILE";
        r.ampType = ctx.AmplifierType;
        r.extra = ctx.GraphMltMode != 0 ? "1" : "";
        r.subKind = ctx.AmplifierSubKind;
        r.specialFlag = ctx.SpecialFlag;
        const int nch = r.AnalogChannelCount();
        const auto count = response.Traces.size();
        r.count = static_cast<std::int32_t>(count);
        r.texts.machineName = "";
        r.texts.ampName = "0000";
        for (int c = 0; c < 3; ++c) {
            const HeaSignal& ch = Channel(settings.OffGsAnalogChannels, static_cast<std::size_t>(c));
            r.texts.chCaption[c] = text::Trim(ch.SignalName);
            r.texts.scaleCaption[c] = ch.SignalText2;
            r.aChSel[c] = ch.SignalCode;
            r.aOffset[c] = ch.SignalFlag;
        }
        for (int c = 0; c < 4; ++c) {
            const HeaSignal& sig = Channel(settings.OnGsSignals, static_cast<std::size_t>(c));
            r.texts.digCaption[c] = text::Trim(sig.SignalName);
            r.dChSel[c] = sig.SignalCode;
        }
        r.texts.trigCaption[0] = text::Trim(settings.GraphState.Title);
        r.texts.trigCaption[1] = "";
        r.trigUp = settings.GraphState.TrigUp != 0;
        r.trigSrc = settings.GraphState.TrigSrc;
        r.trigLev = settings.GraphState.TrigLev != 0;
        r.trigLevVal = settings.GraphState.TrigLevVal;
        r.trigPos = settings.GraphState.TrigPos;
        r.graphTrigPos = settings.GraphState.GraphTrigPos;
        std::vector<std::string> wide, narrow;
        for (int v = 100; v <= 1000; v += 100) wide.push_back(std::to_string(v));
        for (int v : {1500, 2000, 2500}) wide.push_back(std::to_string(v));
        for (int v = 10; v <= 100; v += 10) narrow.push_back(std::to_string(v));
        for (int v : {150, 200, 250, 300}) narrow.push_back(std::to_string(v));
        // The first and third channels offer 100 to 2500, the second 10 to 300.
        r.texts.scaleChoices = {wide, narrow, wide};
        // The times are cut or padded with 0.0 to the number of trace samples, so that the arrays
        // of the record have the same length.
        r.timeSum.assign(response.TimeMs.begin(), response.TimeMs.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                                count, response.TimeMs.size())));
        r.timeSum.resize(count, 0.0);
        for (int c = 0; c < 3; ++c) {
            r.ach[c].resize(count);
            for (std::size_t i = 0; i < count; ++i) r.ach[c][i] = response.Traces[i][static_cast<std::size_t>(c)];
        }
        // The four digital tracks get full length, but the simulation supplies data for the first
        // alone.
        for (int c = 0; c < 4; ++c) r.dch[c].assign(count, 0);
        // Clamped before the cast, because converting an out-of-range double to a 16-bit integer
        // is undefined behaviour.
        for (std::size_t i = 0; i < count && i < response.DigitalTrace.size(); ++i)
            r.dch[0][i] = static_cast<std::int16_t>(std::clamp(vb::Round(response.DigitalTrace[i]), -32768.0, 32767.0));
        if (nch == 3) {
            r.hasCursorGroup = true;
            r.texts.motorTypeName = text::Trim(motor.MotorName);
            r.cursorBtn = false;
            r.cursorSelCh = 0;
            r.cursorSelHV = 0;
            r.cursorPosH = {1, 10};
            r.cursorPosV = {10, 10};
            r.chainHOn = true;
            r.chainVOn = true;
        }
        // The tuning texts: the last row of each abbreviation over the four tables; an
        // abbreviation none of them holds is written as an empty text.
        r.hasTuning = true;
        for (std::size_t k = 0; k < kTuningParams.size(); ++k) {
            std::string value;
            for (const auto* table :
                 {&settings.GainRows, &settings.FilterRows, &settings.VibSupRows, &settings.SystemRows})
                for (const HeaParamRow& row : *table)
                    if (row.Abbrev == kTuningParams[k]) value = row.Value;
            r.tuning[k] = value;
        }
        for (int k : graph::kDecimalTuningItems)
            r.tuning[static_cast<std::size_t>(k)] = text::ToPointDecimalText(r.tuning[static_cast<std::size_t>(k)]);
        r.hasEvaluation = true;
        r.seiteiNo = -1;
        r.seiteiP = 0;
        r.seiteiV = 0;
        r.overSNo = -1;
        r.overST = 0;
        r.hasSize = true;
        r.sizeH = 1;
        r.sizeW = 100;
        vb::WriteFileReplacing(SimulatedGraphPath(resultFilePath, resultIndex), vb::OpenMode::Output, 0,
                               [&](int file) { graph::WriteGraphFile(file, r, 0); });
        return -1;
    } catch (const vb::VbError&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Reached after a caught fault. EvaluateOfflineCore ignores this result, so an evaluation
    // counts even when its graph could not be written.
    return 0;
}

std::int16_t WriteSimulatedGraph(const SimResponse& response, const HeaData& settings, const HeaMotorConstants& motor,
                                 std::int32_t resultIndex, const std::string& resultFilePath) {
    return WriteSimulatedGraphCore(CurrentOfflineSimContext(), response, settings, motor, resultIndex, resultFilePath);
}

// The simulation gives one value per quantity, so both directions receive the same. EvalValue4 and
// EvalValue5 are not stored.
void StoreOfflineEvaluation(const SimResponse& response, GsResult& result) {
    result.InPosBreak.Dir1 = result.InPosBreak.Dir2 = response.EvalValue1;
    result.SettlingTime.Dir1 = result.SettlingTime.Dir2 = response.EvalValue2;
    result.Overshoot.Dir1 = result.Overshoot.Dir2 = response.EvalValue3;
    result.SimCheck1.Dir1 = result.SimCheck1.Dir2 = response.EvalValue6;
    result.SimCheck2.Dir1 = result.SimCheck2.Dir2 = response.EvalValue7;
}

// Simulates, stores the values in `result` and writes the graph unless the path is "-1". Messages
// for positive library statuses are off, so a failed simulation returns 3 or more with -1.0 stored
// and still gets its graph; a return of 0 leaves `result` unchanged.
std::int16_t EvaluateOfflineCore(const OfflineSimContext& ctx, const HeaData& settings, GsResult& result,
                                 const HeaMachineData& machine, const HeaMotorConstants& motor,
                                 const std::string& resultFilePath, const CommandWaveform& command,
                                 std::int32_t resultIndex, double sampleStepMs, PendingOfflineMessage& message) {
    SimResponse response;
    const std::int16_t status =
        SimulateMachineCore(ctx, settings, machine, command, motor, sampleStepMs, response, false, message);
    if (status == 0) return 0;
    StoreOfflineEvaluation(response, result);
    if (resultFilePath != "-1") WriteSimulatedGraphCore(ctx, response, settings, motor, resultIndex, resultFilePath);
    return status;
}

std::int16_t EvaluateOffline(const HeaData& settings, std::vector<GsResult>& cell, const HeaMachineData& machine,
                             const HeaMotorConstants& motor, const std::string& resultFilePath,
                             const CommandWaveform& command, std::int32_t resultIndex, double sampleStepMs) {
    PendingOfflineMessage message;
    if (resultIndex < 0 || static_cast<std::size_t>(resultIndex) >= cell.size()) {
        ShowPendingOfflineMessage(Message("0039", std::to_string(vb::VbErrSubscript), app::kStyleExclamation));
        return 0;
    }
    // The evaluation works on a copy, so the entry in `cell` stays unchanged when the simulation
    // stops with 0.
    GsResult result = cell[static_cast<std::size_t>(resultIndex)];
    const std::int16_t status = EvaluateOfflineCore(CurrentOfflineSimContext(), settings, result, machine, motor,
                                                    resultFilePath, command, resultIndex, sampleStepMs, message);
    ShowPendingOfflineMessage(message);
    if (status == 0) return 0;
    cell[static_cast<std::size_t>(resultIndex)] = result;
    // The result file is rewritten after a successful simulation, not after a failed one, whose
    // values stay in `cell` alone. A failed save turns the return value into 0 although `cell` is
    // already updated.
    if (status == -1 && resultFilePath != "-1" && !SaveResultFile(settings, cell, resultFilePath)) return 0;
    return status;
}

}  // namespace twr::advgs
