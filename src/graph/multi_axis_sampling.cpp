/*
 * Measures several axes over links where one station is addressed at a time.
 * StartMultiAxisSampling checks the set-up, orders the axes with the trigger axis last and goes
 * through them twice: the first pass configures and starts each axis, the second waits for each
 * and reads its samples into AxSmplDt. Device calls go to s.stations.current, so a station must be
 * selected before the helpers that talk to it run. Events are handled while waiting and reading,
 * so StopReq and UnloadFlg can change in between and are tested again and again. StnStarted
 * records which stations still need a stop, and StopMultiAxisSampling works from it.
 */
#include "graph/multi_axis_sampling.h"

#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/monitor_setup.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

std::array<AxisSamples, kAxChSelRows> AxSmplDt;
MultiAxisRunState MultiAxisRun;

namespace dev = comm::device;

namespace {

// The slot of the trigger station and the row its samples are kept under when no axis row
// records it: the eleventh counter, so no row's samples are overwritten.
constexpr std::size_t kMultiAxisSamplingTriggerSlot = 10;
// The number must lie outside the rows of AxChSel, so that SamplesOf and RowOf take their
// fallbacks, and must still be a valid index of SmplCnt, whose eleven entries run from 0 to 10.
constexpr std::int16_t kTriggerOnlyRow = 10;
// The samples of the trigger-only row (no record of AxSmplDt).
AxisSamples triggerOnlySamples;

AxisSamples& SamplesOf(std::int16_t row) {
    return row >= 0 && row < kAxChSelRows ? AxSmplDt[static_cast<std::size_t>(row)] : triggerOnlySamples;
}

// The axis row, or an empty row for the trigger-only row.
const MltAxChSelRec& RowOf(std::int16_t row) {
    // Built once. With each code at -1 its channel frame is seven times "FF", no sample value is
    // converted, and the signal tables are not indexed with a row they do not have.
    static const MltAxChSelRec none = [] {
        MltAxChSelRec r;
        r.aChCode.fill(-1);
        r.dChCode.fill(-1);
        return r;
    }();
    return row >= 0 && row < kAxChSelRows ? AxChSel[static_cast<std::size_t>(row)] : none;
}

// Room for the device call to write its answer into; the NUL filling ends the text when it is read
// through c_str().
std::string ReplyBuffer() { return std::string(255, '\0'); }
// An entry such as "05 12" splits into "05" here and "12" in DataNumber; the third character is
// not used.
std::string CommandCode(const std::string& entry) { return text::Mid(entry, 1, 2); }
std::string DataNumber(const std::string& entry) { return text::Mid(entry, 4, 2); }

IDispTsSvCommunication* Current(MultiAxisGraphState& s) { return s.stations.current.Get(); }

// A result the caller may go on with: success, a warning, or a code the checker accepts.
bool Accepted(LONG ret, IDispTsSvCommunication* object) {
    // The checker is asked only for failing codes, because the left side already accepts the
    // others.
    return !dev::IsFailure(ret) || comm::CheckComResult(ret, "", object, nullptr, nullptr, 0) != 0;
}

// Sends data and asks for 0 characters back, so the reply is dropped. The period query in
// SetMultiAxisInterval is the reverse: no data, 4 characters of answer.
bool SendEntry(MultiAxisGraphState& s, int entry, const std::string& data) {
    const std::string& cmd = s.MltCmdTbl.at(static_cast<std::size_t>(entry));
    std::string reply = ReplyBuffer();
    IDispTsSvCommunication* obj = Current(s);
    return Accepted(dev::Generic_CommandData(obj, CommandCode(cmd), DataNumber(cmd), static_cast<LONG>(data.size()),
                                             data, 0, reply),
                    obj);
}

std::string StationCaption(std::int16_t station) { return GraphUiText[14] + std::to_string(station); }

// WaitSamplingEnd passes the device's state number straight in, so an index outside 1..14 must
// give an empty text rather than an access outside the array.
std::string MessageText(const MultiAxisGraphState& s, LONG index) {
    return index >= 1 && index < static_cast<LONG>(kMltMsgTextCount) ? s.MltMsgTxt[static_cast<std::size_t>(index)]
                                                                     : std::string();
}

// The started flag of a station: one per position of the station list, found by its number.
void MarkStarted(MultiAxisGraphState& s, std::int16_t station, bool on) {
    const int i = s.MltStnList.IndexOf(station);
    if (i < 0) return;
    // Enlarging keeps the flags already set, so stations started earlier are still stopped later.
    if (s.StnStarted.size() < s.MltStnList.size()) s.StnStarted.resize(s.MltStnList.size(), false);
    s.StnStarted[static_cast<std::size_t>(i)] = on;
}

bool SelectPosition(MultiAxisGraphState& s, int position) {
    // Refusing negative positions lets callers pass the -1 of IndexOf directly.
    return position >= 0 && comm::SelectStation(static_cast<std::int16_t>(position), s.stations, false);
}

void MultiAxisSamplingReportRunTimeError(MultiAxisSamplingView& view, const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    view.BusyPointer(false);
}

// The two hexadecimal digits of a digital signal's code text, plus 128 for an output.
std::string DigitalByte(const std::string& code, bool output) {
    // Code text "1A" is 26: an input gives "1A", an output 26 + 128 = 154 and so "9A". The leading
    // zeros keep the width at two, 5 becoming "05", because the frame is read by position.
    const auto v = static_cast<std::int32_t>(vb::Val("&H" + text::Trim(code))) + (output ? 128 : 0);
    return text::Right("00" + vb::Hex(v), 2);
}

// The definition table of the trigger axis's kind and unit texts; none kept as it was.
void ChooseTriggerDefinitions(const TriggerSettingRecord& t) {
    const auto kind = static_cast<std::int16_t>(vb::Val(t.typeText));
    const auto unit = static_cast<std::int16_t>(vb::Val(t.unitText));
    for (int k = 1; k <= kAxisKindTables; ++k) {
        const AxisKindInfo& info = AxisKind(k);
        // Kind 21 has several tables told apart by unit type; for other kinds the type alone
        // selects one.
        if (info.type == kind && (kind != 21 || info.unit == unit)) {
            MultiAxisRun.TrgAnaDef = KindSignals(k).def;
            return;
        }
    }
}

// Two axes of one kind-24 amplifier (stations 2k - 1 and 2k) in one measurement.
bool SharesKind24Amplifier(const MultiAxisGraphState& s) {
    const std::int16_t t = TriggerSetting.axisNumber;
    if (vb::Val(TriggerSetting.typeText) == 24) {
        // Pairs start at an odd station: trigger axis 3 looks for 4, and trigger axis 4 looks for
        // 3.
        const std::int16_t partner = static_cast<std::int16_t>(t % 2 != 0 ? t + 1 : t - 1);
        for (const MltAxChSelRec& row : AxChSel)
            if (row.axis == partner) return true;
        return false;
    }
    for (const MltAxChSelRec& row : AxChSel) {
        // Even stations are skipped because a pair is found from its odd half: station 5 looks for
        // a used row on station 6.
        if (row.inUse != 1 || row.axis % 2 == 0) continue;
        const int i = s.MltStnList.IndexOf(row.axis);
        if (i < 0 || s.MltStnList.StnKind[static_cast<std::size_t>(i)] != 24) continue;
        for (const MltAxChSelRec& other : AxChSel)
            if (&other != &row && other.inUse == 1 && other.axis == row.axis + 1) return true;
    }
    return false;
}

}  // namespace

// Four digital bytes come first, then three analog ones, 14 characters in all. One digital input
// with code text "05" and analog code 1 give "05FFFFFF01FFFF". The row's table columns must be
// filled before, since the digital codes are looked up there.
std::string MultiAxisChannelFrame(std::int16_t row) {
    const MltAxChSelRec& r = RowOf(row);
    std::string frame;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int16_t code = r.dChCode[k];
        if (code == -1)
            frame += "FF";
        else if (code >= 1000)
            frame += DigitalByte(AxDoutTbl.At(code - 1000, row).code, true);
        else
            frame += DigitalByte(AxDinTbl.At(code, row).code, false);
    }
    // The analog code is sent as its own number in hexadecimal, without a table: code 19 becomes
    // "13".
    for (std::size_t c = 0; c < 3; ++c)
        frame += r.aChCode[c] == -1 ? "FF" : text::Right("00" + vb::Hex(static_cast<std::int32_t>(r.aChCode[c])), 2);
    return frame;
}

void GetMotTpForMltG(IDispTsSvCommunication* object, std::string& motNM, std::string& motID) {
    if (!object) return;
    std::string type, id;
    // A failed call leaves both texts as they were, so the caller empties them beforehand.
    if (dev::IsFailure(dev::System_GetServoMotorType(object, type, id))) return;
    motNM = type.substr(0, type.find('\0'));
    motID = id.substr(0, id.find('\0'));
}

std::int32_t MultiAxisIntervalCount(const std::string& divisionText, double pA, double pB) {
    const double whole = vb::Int(vb::Val(text::Trim(divisionText)));
    // Limited before the cast, since converting a double beyond the range of int32 is undefined
    // behaviour.
    const double limited = std::clamp(whole, -1.0e9, 1.0e9);
    return SamplingSetting(static_cast<std::int32_t>(limited), pA, pB, 21);
}

std::int32_t SetMultiAxisInterval(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t kind) {
    IDispTsSvCommunication* obj = Current(s);
    // The base periods are the armed axis's own: its model may differ from the program's station.
    auto period = [&](int entry, std::string& answer) {
        // With a kind-22 axis in the run no axis is asked; they share one fixed base period, so
        // their sample intervals are worked out alike.
        if (Type22InRun) {
            answer = "0003";
            return true;
        }
        const std::string& cmd = s.MltCmdTbl.at(static_cast<std::size_t>(entry));
        std::string reply = ReplyBuffer();
        if (!Accepted(dev::Generic_CommandData(obj, CommandCode(cmd), DataNumber(cmd), 0, "", 4, reply), obj))
            return false;
        answer = text::Left(reply.c_str(), 4);
        return true;
    };
    std::string a, b;
    if (!period(4, a) || !period(14, b)) return -1;
    const double pA = PeriodFromReply(a), pB = PeriodFromReply(b);
    std::int32_t count = MultiAxisIntervalCount(view.DivisionText(), pA, pB);
    // The setting counts the base periods added to the first: 0 samples at each period, 4 at every
    // fifth. It is stored before the adjustment below, which must not change the time axis.
    MultiAxisRun.SmplPeriod = (count + 1) * pA;
    // Doubles the number of base steps: a count of 4 (5 steps) becomes 9 (10 steps), since 2 *
    // count + 2 = 2 * (count + 1).
    if (Type22InRun && kind == 21) count = 2 * count + 1;
    // In this mode the count is returned without being sent.
    if (app::MonitorExMode == 1) return count;
    if (!SendEntry(s, 6, Hex4(count))) return -1;
    return count;
}

// Polls the state of the selected station until it is 0. True also comes back after a stop request
// or when the window is unloaded, so a caller has to test StopReq before it goes on; false means a
// closed window, a lost link, a refused call or a timeout.
bool WaitSamplingEnd(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t pass, std::int16_t station,
                     std::int16_t row) {
    if (!view.StillOpen()) return false;
    const double a = vb::CLng(vb::Val(text::Trim(view.DivisionText())) * 10);
    // In seconds. The 0.4999999999999 makes the rounding of CLng round up: a division of 1 and a
    // USB division of 10 give 10 + 0.5, so 11 seconds.
    const std::int64_t timeout = vb::CLng(vb::Val(text::Trim(view.UsbDivisionText())) / 10 * 0.5 + 0.4999999999999 + a);
    LONG previous = -1;
    bool ready = false;
    std::int64_t since = 0;
    for (;;) {
        view.PassEvents();
        if (s.UnloadFlg) return true;
        if (s.StopReq) {
            if (s.LoadFlg) view.Message("");
            return true;
        }
        if (app::CommLost) return false;
        IDispTsSvCommunication* obj = Current(s);
        LONG state = 0;
        if (!Accepted(dev::Monitor_GetState(obj, state), obj)) return false;
        const std::int64_t now = MonitorNowMs();
        if (state == 2) {
            // The limit covers an unbroken stretch in state 2 only; time spent in other states
            // does not count.
            if (previous == 2 && now / 1000 - since / 1000 > timeout) {
                s.StopReq = true;
                StopMultiAxisSampling(s, view);
                if (s.LoadFlg) app::ShowMessage("9702", "", 0, 0);
                // A count of 0 leaves nothing to read for this row.
                if (row >= 0 && static_cast<std::size_t>(row) < s.SmplCnt.size())
                    s.SmplCnt[static_cast<std::size_t>(row)] = 0;
                return false;
            }
            // The clock starts on entering state 2 and starts again if the state is left and
            // entered anew.
            if (previous != 2) since = now;
        }
        previous = state;
        if (state == 0) {
            if (!s.UnloadFlg) view.Message("");
            return true;
        }
        const std::string suffix = station != 0 && state != 2 ? StationCaption(station) : std::string();
        if (state != 4) {
            if (ready && state != 1) ready = false;
            if (!ready) view.Message(MessageText(s, state) + suffix);
            // On the trigger axis, state 1 shows text 14 in place of the state's own text. Once
            // `ready` is set, later polls skip the state text, so the two do not alternate; any
            // change away from state 1 clears it.
            if (station == TriggerSetting.axisNumber && state == 1) {
                ready = true;
                view.Message(MessageText(s, 14));
            }
        }
        // Pass 3 needs the axis to be waiting, not finished, so state 1 ends it; state 0 has
        // already returned above.
        if (pass == 3 && state == 1) return true;
        MonitorPause();
    }
}

bool ReadMultiAxisSamples(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t row) {
    const std::int32_t n =
        row >= 0 && static_cast<std::size_t>(row) < s.SmplCnt.size() ? s.SmplCnt[static_cast<std::size_t>(row)] : 0;
    AxisSamples& d = SamplesOf(row);
    const MltAxChSelRec& r = RowOf(row);
    view.Progress2(true, n - 1, 0);
    IDispTsSvCommunication* obj = Current(s);
    double t = 0;
    std::int64_t lastPass = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // Events are handled for the first sample and then at intervals of at least kEventPassMs,
        // so that a long recording is not slowed by handling them per sample.
        if (const std::int64_t now = MonitorNowMs(); i == 0 || now - lastPass >= kEventPassMs) {
            lastPass = now;
            view.PassEvents();
        }
        if (s.UnloadFlg) return false;
        view.Progress2Value(i);
        if (i % 20 == 0) {
            // Samples are fetched from the device in blocks of 20 before they are taken one by
            // one. With n = 50 the blocks start at 0, 20 and 40 and hold 20, 20 and 50 % 20 = 10.
            const LONG block = i + 20 > n ? n % 20 : 20;
            if (block >= 1 && !Accepted(dev::Monitor_Read(obj, 1, i, block), obj)) return false;
        }
        if (s.StopReq) {
            if (s.LoadFlg) view.Message("");
            return true;
        }
        std::array<bool, 4> bits{};
        std::array<LONG, 3> raw{};
        if (!Accepted(dev::Monitor_GetData2(obj, i, bits[0], bits[1], bits[2], bits[3], raw[0], raw[1], raw[2]), obj))
            return false;
        const auto p = static_cast<std::size_t>(i);
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int16_t code = r.aChCode[c];
            if (code == -1) continue;
            // The NaN shows a call that reports success without writing a value; it raises an
            // error below instead of being stored.
            double value = std::numeric_limits<double>::quiet_NaN();
            // A conversion that fails is a failed read: nothing of it is kept as a measured value.
            const LONG ret = dev::Monitor_ChangeData(obj, code, raw[c], value);
            if (dev::IsFailure(ret)) {
                comm::CheckComResult(ret, "", obj, nullptr, nullptr, 0);
                return false;
            }
            if (std::isnan(value)) vb::RaiseVbError(vb::VbErrTypeMismatch);
            // Going through the decimal text turns a single 0.1 into the double 0.1 rather than
            // 0.10000000149. Adding 0.0f turns a negative zero into a plain one.
            const double factor = vb::CDbl(vb::CStrSingle(AxAnaTbl.At(code, row).levelFactor + 0.0f));
            d.SmplAna[p][c] = vb::CDbl(vb::CStr(value)) * factor;
        }
        for (std::size_t k = 0; k < 4; ++k) d.SmplDig[p][k] = bits[k] ? 1 : 0;
        // Times start at 0 and grow by the period SetMultiAxisInterval stored while the axes were
        // configured, so reading relies on that step.
        d.SmplTime[p] = t;
        t += MultiAxisRun.SmplPeriod;
    }
    view.Progress2(false, 0, 0);
    return true;
}

// Pass 1 configures and starts the axis and returns; pass 2 skips that part and only waits and
// reads. `frame` is filled up in place, so the run's stored frame changes too. The station must be
// selected by the caller.
bool SetupMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t row, std::int16_t station,
                            std::int16_t pass, std::string& frame, std::int16_t kind) {
    try {
        IDispTsSvCommunication* obj = Current(s);
        if (pass != 2) {
            // Stopped first, as the wait below ends when the device reports state 0.
            if (!Accepted(dev::Monitor_Stop(obj), obj)) return false;
            if (!app::ViaMotionBoard && app::HostStartMode != 2 && kind != 22 && kind != 24) {
                const std::string& cmd = s.MltCmdTbl.at(22);
                std::string reply = ReplyBuffer();
                if (!Accepted(dev::Generic_CommandDataUsb(obj, CommandCode(cmd), DataNumber(cmd), 4, "0000", 0, reply),
                              obj))
                    return false;
            }
            if (!WaitSamplingEnd(s, view, pass, station, row)) return false;
            // A stop request counts as success here; the loop in StartMultiAxisSampling sees
            // StopReq and does the stopping.
            if (s.StopReq) return true;
            view.Message(MessageText(s, 13) + StationCaption(station));
            // Sixteen F clear all channel places before the real frame is sent.
            if (!SendEntry(s, 5, std::string(16, 'F'))) return false;
            // The 14 characters of the channel frame are filled up to 16 with "FF".
            frame = text::Left(frame + std::string(16, 'F'), 16);
            if (!SendEntry(s, 5, frame)) return false;
            const MltAxChSelRec& r = RowOf(row);
            bool settling = false, overshoot = false;
            // Codes 19 and 20 are the signals with evaluation settings of their own; those are
            // sent only when the axis records the signal and a selection was made.
            for (std::int16_t code : r.aChCode) {
                settling = settling || code == 19;
                overshoot = overshoot || code == 20;
            }
            if (settling && r.seiteiSel != -1) {
                if (!SendEntry(s, 18, Hex4(r.seiteiSel))) return false;
                // Selection 1 sends the first value and selection 2 the second; any other
                // selection sends none.
                if (r.seiteiSel == 1 && !SendEntry(s, 20, Hex4(r.seiteiVal1))) return false;
                if (r.seiteiSel == 2 && !SendEntry(s, 20, Hex4(r.seiteiVal2))) return false;
            }
            if (overshoot && r.overSSel != -1) {
                if (!SendEntry(s, 19, Hex4(r.overSSel))) return false;
                if (!SendEntry(s, 21, Hex4(r.overSTime))) return false;
                if (!SendEntry(s, 27, "03E8")) return false;
            }
            auto& count = s.SmplCnt.at(static_cast<std::size_t>(row));
            // Zeroed before the size is asked, so a refused call leaves no count from an earlier
            // measurement.
            count = 0;
            LONG size = 0;
            if (!Accepted(dev::Monitor_GetSize(obj, size), obj)) return false;
            count = std::max<LONG>(0, size);
            AxisSamples& d = SamplesOf(row);
            const auto points = static_cast<std::size_t>(count);
            // Sized here because ReadMultiAxisSamples writes by index up to the same count and
            // does not enlarge the lists.
            d.SmplAna.assign(points, {});
            d.SmplDig.assign(points, {});
            d.SmplTime.assign(points, 0.0);
            if (SetMultiAxisInterval(s, view, kind) == -1) return false;
            // The trigger word: position digit, edge digit and the source in this axis's codes.
            const TriggerSettingRecord& t = TriggerSetting;
            const std::string& T = t.commandText;
            const std::string w = RawTriggerPositionDigit(T) + text::Mid(T, 2, 3);
            const auto sourceCode = static_cast<std::int32_t>(vb::Val("&H" + text::Mid(T, 3, 2)));
            const bool analog = t.source != -1 && t.source < 1000;
            int triggerEntry = 8;
            std::string word = w, level;
            if (analog) {
                if (t.source < 0 || t.source >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
                // The level is converted with the definitions ChooseTriggerDefinitions picked for
                // the trigger axis, also while another axis is being configured.
                const AnaDefEntry& def = MultiAxisRun.TrgAnaDef[static_cast<std::size_t>(t.source)];
                level = RawTriggerLevel(text::Trim(t.levelText), def.a, def.b);
            } else {
                triggerEntry = 7;
                std::string c;
                auto digital = [](const DigSigTable& table, int index) -> const DigSigEntry& {
                    if (index < 0 || index >= kSignalEntries) vb::RaiseVbError(vb::VbErrSubscript);
                    return table[static_cast<std::size_t>(index)];
                };
                // 255 has to be tested before the output case, as it is above 127 as well: "FF"
                // stands for no source, lower codes from 128 are outputs and codes below 128
                // inputs.
                if (sourceCode < 128)
                    c = text::Trim(digital(TrigDigList1, t.source - 1000).code);
                else if (sourceCode == 255)
                    c = "FF";
                else
                    c = DigitalByte(digital(TrigDigList2, t.source - 2000).code, true);
                // Keeps the position and edge digits and replaces the source with the code found
                // in the trigger axis's own table.
                word = text::Left(w, 2) + text::Right("00" + c, 2);
            }
            const bool onTrigger = station == t.axisNumber;
            if (onTrigger) {
                // Only the trigger axis gets the source itself, under entry 8 for an analog and
                // entry 7 for a digital source or none. `level` stays empty unless the source is
                // analog, so no level goes out otherwise.
                if (!SendEntry(s, triggerEntry, word)) return false;
                if (!level.empty() && !SendEntry(s, 9, level)) return false;
            }
            // The second word keeps the first two digits and ends in F3 on the trigger axis, F1
            // elsewhere when there is no source, else F0. With digits "41" the trigger axis gets
            // "41F3" and the others "41F0".
            const std::string mode = onTrigger ? "F3" : (text::Right(T, 2) == "FF" ? "F1" : "F0");
            if (!SendEntry(s, triggerEntry, text::Left(word, 2) + mode)) return false;
            if (!SendEntry(s, 11, comm::CommandGuardWord())) return false;
            // Set once the start was accepted; from here on StopMultiAxisSampling sends this
            // station a stop.
            MarkStarted(s, station, true);
            if (pass == 1) return true;
        }
        // The read: the standard members, whatever form the link's other monitor calls take.
        if (!WaitSamplingEnd(s, view, pass, station, row)) return false;
        if (s.StopReq) return true;
        // The recording has ended by itself, so a later stop need not address this station.
        MarkStarted(s, station, false);
        view.BusyPointer(true);
        view.Message(MessageText(s, 6) + StationCaption(station));
        if (!ReadMultiAxisSamples(s, view, row)) return false;
        if (s.StopReq) return true;
        view.BusyPointer(false);
        view.Message(MessageText(s, 12) + StationCaption(station));
        return true;
    } catch (const vb::VbError& e) {
        MultiAxisSamplingReportRunTimeError(view, e);
        return false;
    }
}

// Sends a stop to each station marked as started and clears the marks, so a second call sends
// nothing. It also ends a normal run, to release the busy state and the window's controls.
void StopMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view) {
    s.SmplBusy = false;
    try {
        for (std::size_t i = 0; i < s.StnStarted.size() && i < s.MltStnList.size(); ++i) {
            if (!s.StnStarted[i]) continue;
            // A station that cannot be addressed gets no stop: it would reach the one addressed before.
            if (app::IsOnline && !text::Trim(s.MltStnList.StnNo[i]).empty() && !s.UnloadFlg &&
                SelectPosition(s, static_cast<int>(i))) {
                IDispTsSvCommunication* obj = Current(s);
                const LONG ret = dev::Monitor_Stop(obj);
                // A refused stop is reported, but the loop goes on so that the remaining stations
                // are still stopped.
                if (dev::IsFailure(ret)) comm::CheckComResult(ret, "", obj, nullptr, nullptr, 0);
            }
            s.StnStarted[i] = false;
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        s.SmplStop = true;
    }
    // Also set after a run-time error, so that waiting and reading loops further up leave.
    // StartMultiAxisSampling sets it back for the next run.
    s.StopReq = true;
    if (!GraphMltAxOpen) return;
    view.Measuring(false);
    view.BusyPointer(false);
}

void StartMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view) {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        view.Placeholders();
        return;
    }
    // The events handled during a run can bring a second start; it must not disturb the one under
    // way.
    if (s.SmplBusy) return;
    if (!ChkSmplBusy(1)) return;
    TriggerSettingRecord& trig = TriggerSetting;
    const TriggerSettingRecord saved = trig;
    bool borrowed = false;
    auto cleanUp = [&] {
        // Only the four fields borrowed from a row are put back, so the user's setting shows no
        // trigger axis again.
        if (borrowed) {
            trig.axisNumber = saved.axisNumber;
            trig.axisPosition = saved.axisPosition;
            trig.typeText = saved.typeText;
            trig.unitText = saved.unitText;
        }
        s.SmplBusy = false;
        if (!s.UnloadFlg) view.BusyPointer(false);
        // The links stay open after an ordinary end or stop and are closed only after a failure;
        // the current reference is released before the station objects.
        if (s.SmplStop) {
            s.stations.current = nullptr;
            comm::CloseStations(s.stations);
            if (!s.UnloadFlg) view.Placeholders();
        }
    };
    app::CommLost = false;
    if (!CheckMultiAxisLink(s)) {
        s.SmplStop = true;
        cleanUp();
        return;
    }
    app::CommLost = false;
    if (GraphMltMode == 2) {
        std::int16_t ok = 0;
        if (!SendCmdChk(ok, s.MltCmdTbl.at(26)) || !ok) return;
    }
    if (SharesKind24Amplifier(s)) {
        app::ShowMessage("0334", "", app::kStyleExclamation, 0);
        return;
    }
    view.BusyPointer(true);
    s.SmplBusy = true;
    view.NoData();
    s.StnStarted.assign(s.MltStnList.size(), false);
    MultiAxisRun.AxMotNm.fill("");
    MultiAxisRun.AxMotId.fill("");
    // The failure paths: A stops what was started, B also shows no data; both close the links.
    auto failA = [&] {
        // After a lost link no stop is sent, as it could not arrive.
        if (!app::CommLost) StopMultiAxisSampling(s, view);
        s.SmplStop = true;
        cleanUp();
    };
    auto failB = [&] {
        if (!app::CommLost) {
            StopMultiAxisSampling(s, view);
            if (!s.UnloadFlg) view.NoData();
        }
        s.SmplStop = true;
        cleanUp();
    };
    try {
        bool anyRow = false;
        for (const MltAxChSelRec& row : AxChSel) anyRow = anyRow || row.inUse == 1;
        if (!anyRow) {
            app::ShowMessage("0088", "", 0, 0);
            return cleanUp();
        }
        if (trig.set != 1) {
            app::ShowMessage("0089", "", 0, 0);
            return cleanUp();
        }
        // The tables are filled again when the rows came from a file or when an earlier lookup
        // cleared one of the flags; otherwise those in place are used.
        if (s.CsvRdFlg || !AxTblSet || !TrigTablesChosen) {
            bool filled = true;
            for (int r = 0; r < kAxChSelRows && filled; ++r) {
                const MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
                if (row.inUse == 1)
                    filled = GetAnaDig_MyAx(s.MltStnList, static_cast<std::int16_t>(r), row.axis, 1) != 0;
            }
            // With neither a source nor an axis the trigger needs no tables. The row argument 0 is
            // unused for the trigger tables.
            if (filled && (trig.source != -1 || trig.axisNumber != -1))
                filled = GetAnaDig_MyAx(s.MltStnList, 0, trig.axisNumber, 2) != 0;
            if (!filled) {
                app::ShowMessage("0356", "", app::kStyleExclamation, 0);
                return cleanUp();
            }
        }
        view.ShowRowsAndTrigger();
        // Without a source the run still needs one axis that starts last, so the first used row
        // lends its axis until cleanUp.
        if (trig.axisNumber == -1) {
            for (const MltAxChSelRec& row : AxChSel) {
                if (row.inUse == 0) continue;
                trig.axisNumber = row.axis;
                trig.axisPosition = row.axisPos;
                trig.typeText = std::to_string(row.AxKind);
                trig.unitText = std::to_string(row.AxUnit);
                borrowed = true;
                break;
            }
        }
        // Must follow the borrowing, because it reads the kind and unit texts set there.
        ChooseTriggerDefinitions(trig);
        const std::int16_t t = trig.axisNumber;
        auto& slot = MultiAxisRun.SmplSlot;
        // Places 0..9 hold the stations of the other axes and 10 the trigger station; 11 higher
        // stands the row of each. Axes 1, 2, 3 on rows 0, 1, 2 with trigger axis 2 give stations 1
        // and 3 in places 0 and 1 with rows 0 and 2 in 11 and 12, then 2 in place 10 and row 1 in
        // place 21. Station 0 marks a free place.
        slot.fill(0);
        slot[kMultiAxisSamplingTriggerSlot] = t;
        slot[21] = kTriggerOnlyRow;
        bool triggerRow = false;
        std::size_t used = 0;
        for (int r = 0; r < kAxChSelRows; ++r) {
            const MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
            if (row.axis == t && !triggerRow) {
                slot[21] = static_cast<std::int16_t>(r);
                triggerRow = true;
            } else if (row.inUse != 0 && row.axis != t && used < kMultiAxisSamplingTriggerSlot) {
                slot[used] = row.axis;
                slot[used + 11] = static_cast<std::int16_t>(r);
                ++used;
            }
        }
        for (std::size_t g = 0; g <= kMultiAxisSamplingTriggerSlot; ++g)
            MultiAxisRun.frames[g] = slot[g] != 0 ? MultiAxisChannelFrame(slot[g + 11]) : std::string();
        view.Measuring(true);
        s.StopReq = false;
        // Two passes over the used places and the trigger axis, plus one: with two other axes 2 *
        // 3 + 1 = 7.
        view.Progress1Range(static_cast<int>(2 * (used + 1) + 1), 1);
        view.Message(MessageText(s, 13));

        std::int16_t pass = 1;
        bool stopped = false;
        // Turns 0..10 start the axes and turns 11..21 read the same places again, so turn 13 is
        // place 2.
        for (int k = 0; k <= 21; ++k) {
            const std::size_t g = static_cast<std::size_t>(k <= 10 ? k : k - 11);
            if (s.StopReq) {
                StopMultiAxisSampling(s, view);
                stopped = true;
                break;
            }
            const std::int16_t station = slot[g];
            if (station == 0) continue;
            // A trigger axis that no row records has nothing to read.
            if (pass == 2 && !triggerRow && g == kMultiAxisSamplingTriggerSlot) break;
            const std::int16_t row = slot[g + 11];
            bool kind22 = vb::Val(trig.typeText) == 22;
            // One kind-22 axis sets the flag for the whole run, because SetMultiAxisInterval has
            // to treat each axis accordingly.
            for (std::size_t i = 0; i < kMultiAxisSamplingTriggerSlot; ++i)
                if (slot[i] != 0) kind22 = kind22 || AxChSel[static_cast<std::size_t>(slot[i + 11])].AxKind == 22;
            Type22InRun = kind22;
            if (pass == 1 && g == kMultiAxisSamplingTriggerSlot) {
                // The trigger axis starts only once every other axis waits for its trigger.
                for (std::size_t i = 0; i < kMultiAxisSamplingTriggerSlot; ++i) {
                    if (slot[i] == 0) continue;
                    const int b = s.MltStnList.IndexOf(slot[i]);
                    if (b < 0) continue;
                    // This moves the current reference from axis to axis; the trigger station is
                    // selected again further down before it is configured.
                    SelectPosition(s, b);
                    if (!WaitSamplingEnd(s, view, 3, slot[i], slot[i + 11])) return failA();
                }
            }
            std::vector<std::int16_t> present(s.MltStnList.size(), 0);
            if (GraphMltMode == 1) {
                // A failed query counts as no station present, which leads to message 0323 below.
                if (!comm::ReadAmplifierInfo(present)) std::fill(present.begin(), present.end(), 0);
            } else if (GraphMltMode == 2) {
                const auto& axes = app::BoardAxisList.axisNumbers;
                // For the motion board a listed axis number counts as present; no query is made.
                for (std::size_t i = 0; i < present.size(); ++i)
                    present[i] = i < axes.size() && !text::Trim(axes[i]).empty() ? -1 : 0;
            }
            int m = -1;
            for (std::size_t i = 0; i < present.size() && m < 0; ++i) {
                const std::string no = text::Trim(s.MltStnList.StnNo[i]);
                if (present[i] != 0 && !no.empty() && vb::Val(no) == station) m = static_cast<int>(i);
            }
            if (m < 0 || !SelectPosition(s, m)) {
                app::ShowMessage("0323", "", app::kStyleExclamation, 0);
                if (!app::CommLost) {
                    StopMultiAxisSampling(s, view);
                    view.NoData();
                }
                return cleanUp();
            }
            // The trigger-only row has no place in the motor lists.
            if (row >= 0 && row < kAxChSelRows) {
                auto& name = MultiAxisRun.AxMotNm[static_cast<std::size_t>(row)];
                auto& id = MultiAxisRun.AxMotId[static_cast<std::size_t>(row)];
                GetMotTpForMltG(Current(s), name, id);
                if (vb::Val("&H" + text::Trim(id)) == 0) name = "----";
            }
            // The trigger-only row carries no kind, so the trigger record supplies it.
            const auto kind = g == kMultiAxisSamplingTriggerSlot ? static_cast<std::int16_t>(vb::Val(trig.typeText))
                                                                 : RowOf(row).AxKind;
            if (!SetupMultiAxisSampling(s, view, row, station, pass, MultiAxisRun.frames[g], kind)) return failB();
            if (!s.UnloadFlg && k > 10 && k != 21) {
                const AxisSamples& d = SamplesOf(row);
                // An axis of fewer than two points shows the spacing the interval was set to.
                const double spacing = d.SmplTime.size() >= 2 ? d.SmplTime[1] - d.SmplTime[0] : MultiAxisRun.SmplPeriod;
                view.SamplingCaption(vb::Format(spacing, "0.00"));
            }
            // Once the trigger axis has started, its recording is awaited before the first of the
            // other axes is read.
            if (pass == 1 && g == kMultiAxisSamplingTriggerSlot) {
                pass = 2;
                SelectPosition(s, s.MltStnList.IndexOf(t));
                if (!WaitSamplingEnd(s, view, 2, t, row)) return failB();
            }
            if (!s.UnloadFlg && !s.StopReq) view.Progress1Step();
        }
        // Only a complete run gets here: data become valid and the change marks are cleared
        // together, so later changes to channels or trigger can be told from what was measured.
        if (!stopped && !s.StopReq) {
            StopMultiAxisSampling(s, view);
            view.Message(MessageText(s, 12));
            view.Progress1Full();
            ChSelChg = false;
            TrgSelChg = false;
            s.DataValid = true;
        }
        cleanUp();
    } catch (const vb::VbError& e) {
        MultiAxisSamplingReportRunTimeError(view, e);
        cleanUp();
    }
}

void ResetMultiAxisSampling() {
    // Releases the samples of the rows and of the trigger-only row together with the run's slots,
    // frames and motor names.
    AxSmplDt = {};
    triggerOnlySamples = {};
    MultiAxisRun = MultiAxisRunState{};
}

}  // namespace twr::graph
