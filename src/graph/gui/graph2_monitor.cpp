// The graph window's recording: the monitor programmed in the standard or USB form for one axis
// (or one station of a type-12/13 unit), or with raw frames for one axis of a multi-axis system;
// the wait for it and the read of its samples into the graph.
#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/gui/window_in_host_mode.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace dev = comm::device;

namespace {

// A reply buffer as the server expects it.
std::string ReplyBuffer() { return std::string(255, '\0'); }

// Command code and data number of a command-table entry ("CC NN").
std::string CommandCode(const std::string& entry) { return text::Mid(entry, 1, 2); }
// Positions count from 1, so an entry such as "02 1A" gives "1A" here and "02" from CommandCode;
// the character between the two is skipped.
std::string DataNumber(const std::string& entry) { return text::Mid(entry, 4, 2); }

// A result the caller may go on with: success, or a code the checker accepts.
bool Accepted(LONG ret, IDispTsSvCommunication* object) {
    // -1 is success and skips the checker; for any other code the checker decides, and a non-zero
    // answer lets the caller go on.
    return ret == -1 || comm::CheckComResult(ret, "", object, nullptr, nullptr, 0) != 0;
}

// Two hex digits with a leading zero: 5 becomes "005" and then "05". Higher digits are dropped, so
// 1A5 hex would come out as "A5".
std::string Hex2(std::int32_t value) {
    const std::string text = "00" + vb::Hex(value);
    return text.substr(text.size() - 2);
}

// The pointer is set back here because an error thrown during a read skips the line that would
// otherwise end the hourglass.
void ReportRunTimeError(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), 48, 0);
    forms::SetMousePointer(forms::vbDefault);
}

}  // namespace

// Place of the axis in m_bAxMoniOn, which runs parallel to m_AxStation; -1 when the axis has none.
// Stations are compared as numbers, so an entry "01" matches axis 1.
int graph2_frm::AxisFlagIndex(std::int16_t axis) const {
    // A single entry without a station stands for whichever axis is asked for. The loop below
    // skips empty entries and would not find it.
    if (m_bAxMoniOn.size() == 1 && m_AxStation.size() == 1 && m_AxStation[0].empty()) return 0;
    for (std::size_t i = 0; i < m_AxStation.size() && i < m_bAxMoniOn.size(); ++i)
        if (!m_AxStation[i].empty() && vb::Val(m_AxStation[i]) == axis) return static_cast<int>(i);
    return -1;
}

// An axis without a place in the list is ignored, so callers need not look it up first.
void graph2_frm::SetAxisFlag(std::int16_t axis, bool value) {
    const int i = AxisFlagIndex(axis);
    if (i >= 0) m_bAxMoniOn[static_cast<std::size_t>(i)] = value;
}

// One turn of the wait loop. Events are handled first, so that a click on Stop or the closing of
// the window shows in the flags the loop tests right afterwards. The time is noted so that a
// sample read that follows does not handle events again at once.
void graph2_frm::MonitorWaitStep() {
    forms::DoEvents();
    lastEventPass_ = MonitorNowMs();
    MonitorPause();
}

// Called for each sample, but handles events at most once per kEventPassMs, so a long read still
// reacts to Stop without paying for an event pass every time. Handlers may change the window's
// state during the call, so m_bStopReq has to be tested again after it.
void graph2_frm::MonitorEventPass() {
    const std::int64_t now = MonitorNowMs();
    if (now - lastEventPass_ < kEventPassMs) return;
    lastEventPass_ = now;
    forms::DoEvents();
}

// ---- the standard and USB forms

std::int16_t graph2_frm::SetupMonitor(std::int16_t& station, std::int16_t& phase) {
    // Returns 0 for a failure and -1 both for a finished step and for a stop; m_bStopReq tells
    // these two apart. On a type 12 or 13 unit, phase 1 programs one station and returns, and
    // phase 2 only waits and reads. In the other cases one call does everything.
    try {
        const bool ex = app::MonitorExMode == 1;
        const std::int16_t type = app::AmplifierType;
        const bool unit = type == 12 || type == 13;
        clsGraph2& g = *m_clsGraph2;
        IDispTsSvCommunication* cur = comm::CurrentComm.Get();
        const auto check = [](LONG ret) { return Accepted(ret, nullptr); };
        // Types 12 and 13: the station of this recording is addressed before each group of calls.
        const auto select = [&] {
            // Other types need no addressing, so they count as selected and the callers can use
            // the same test for every type.
            if (!unit) return true;
            return check(dev::SetAccess(cur, static_cast<LONG>(vb::Val("&H" + m_sAxisCode))));
        };
        const auto setSlot = [&](LONG group, LONG slot, LONG kind) {
            return check(ex ? dev::MonitorEX_SetDataEX(cur, group, slot, kind)
                            : dev::Monitor_SetData(cur, group, slot, kind));
        };
        // The type-12 station's position in the unit's list (-1: not there).
        const auto unitPosition = [&]() -> int {
            // The callers only test for a negative result, so this serves as a check that the
            // station is among the nine entries.
            for (int p = 0; p < 9; ++p)
                if (app::UnitStationList[static_cast<std::size_t>(p)] == station) return p;
            return -1;
        };

        // Phase 2 of a unit finds its station programmed by phase 1. Programming it again here
        // would replace the recording that is about to be read.
        if (!(phase == 2 && unit)) {
            // A recording still armed is awaited before the monitor is programmed again.
            if (WaitMonitorReady(phase, 0) == 0) return 0;
            // The wait also answers -1 after a stop, so the flag must be tested before any slot is
            // changed.
            if (m_bStopReq) return -1;
            m_sWaveCmd = CutChannelCodes(m_sWaveCmd, g.NumChMode());
            // Clear every slot (on the station addressed last).
            for (LONG group = 1; group <= 3; ++group)
                for (LONG slot = 0; slot < (group == 3 ? 3 : 4); ++slot)
                    if (!setSlot(group, slot, 255)) return 0;
            // The channels: four digital codes, then the analog codes.
            for (int pos = 1; pos <= static_cast<int>(m_sWaveCmd.size()); pos += 2) {
                if (!select()) return 0;
                // Each channel takes two hex digits: positions 1, 3, 5 and 7 are digital, 9 and up
                // analog.
                const auto value = static_cast<LONG>(vb::Val("&H" + text::Mid(m_sWaveCmd, pos, 2)));
                // FF marks an unused channel, and its slot already holds 255 from the clearing
                // above.
                if (value == 0xFF) continue;
                LONG group = 3, slot = 0, kind = value;
                if (pos <= 7) {
                    // Digital codes below 80 hex belong to group 1, the rest to group 2 with 80
                    // hex taken off. At position 3, code 05 goes to group 1, slot 1, kind 5, and
                    // code 85 to group 2, slot 1, kind 5.
                    slot = (pos - 1) / 2;
                    group = value < 0x80 ? 1 : 2;
                    if (group == 2) kind = value - 0x80;
                } else {
                    // Analog codes go to group 3 unchanged: position 9 is slot 0, 11 is slot 1 and
                    // 13 is slot 2, the last one this group has.
                    slot = (pos - 9) / 2;
                }
                if (!setSlot(group, slot, kind)) return 0;
            }
            // The evaluations the amplifier computes during the recording.
            const auto evaluation = [&](int entry, std::int32_t value) {
                // Types below 10 refuse an evaluation, and the callers below turn that into a
                // failed set-up, so on those types both choices have to be -1.
                if (type < 10) return false;
                if (!select()) return false;
                std::string reply = ReplyBuffer();
                const std::string& cmd = m_sMoniCmd[static_cast<std::size_t>(entry)];
                return check(
                    dev::Generic_CommandData(cur, CommandCode(cmd), DataNumber(cmd), 4, Hex4(value), 0, reply));
            };
            // -1 means no evaluation. Choice 1 is followed by SeiteiP and choice 2 by SeiteiV,
            // both through entry 20; any other choice is sent without a parameter.
            if (g.SeiteiNo() != -1) {
                if (!evaluation(18, g.SeiteiNo())) return 0;
                if (g.SeiteiNo() == 1 && !evaluation(20, g.SeiteiP())) return 0;
                if (g.SeiteiNo() == 2 && !evaluation(20, g.SeiteiV())) return 0;
            }
            if (g.OverSNo() != -1) {
                if (!evaluation(19, g.OverSNo())) return 0;
                if (!evaluation(21, g.OverST())) return 0;
            }
            // Sent once when at least one of the two evaluations is chosen. Its result does not
            // decide whether the set-up goes on.
            if (g.SeiteiNo() != -1 || g.OverSNo() != -1) {
                std::string reply = ReplyBuffer();
                dev::Generic_CommandData(cur, CommandCode(m_sMoniCmd[27]), DataNumber(m_sMoniCmd[27]), 4, "03E8", 0,
                                         reply);
            }
            // The size of the recording.
            g.SetBuffSize(0);
            // The size was set to 0 just before, so a failure from here on does not leave the size
            // of an earlier recording behind.
            if (!select()) return 0;
            LONG size = 0;
            if (!check(dev::Monitor_GetSize(cur, size))) return 0;
            if (ex) {
                // The USB form records a multiple of the size the device reports. The device has
                // to be told the new size, and the graph below takes the same number.
                size *= UsbSizeMultiplier(type, vb::Val(CmbXDivUsb->Text()), vb::Val(CmbXDiv[1]->Text()), size);
                if (!check(dev::MonitorEX_SetSizeEX(cur, size))) return 0;
            }
            // SetSamplingTime may multiply this size by the sample time to get the recording's
            // length, so the size must be stored before that call.
            g.SetBuffSize(size);
            // SetSamplingTime answers -1 for types below 10 even when nothing failed, which would
            // end the set-up here.
            if (type >= 10) {
                std::int16_t mode = 0;
                if (SetSamplingTime(mode) == -1) return 0;
            }
            // The trigger.
            if (!select()) return 0;
            const MonitorTrigger t = MapMonitorTrigger(m_sTrigCmd, g.TrigSrc(), m_sTrigLevCmd, CmbTrMode->ListIndex(),
                                                       HeaGraphRunFlag, HeaGraphRunPattern);
            // One of four calls is made, by link form and kind of trigger; only the analog ones
            // carry a level.
            LONG ret = -1;
            if (!t.analog)
                ret = ex ? dev::MonitorEX_SetDigitalTriggerEX(cur, t.signal, t.source, t.condition, t.position)
                         : dev::Monitor_SetDigitalTrigger(cur, t.signal, t.source, t.condition, t.position);
            else
                ret = ex ? dev::MonitorEX_SetAnalogTriggerEX(cur, t.signal, t.source, t.condition, t.position, t.level)
                         : dev::Monitor_SetAnalogTrigger(cur, t.signal, t.source, t.condition, t.position, t.level);
            if (!check(ret)) return 0;
            // The start (the USB form starts with its read request below).
            if (!select()) return 0;
            // Mode 1 does not start here but with MonitorEX_ReadEX further down. Mode 3 starts
            // here only outside a multi-axis system.
            if (app::MonitorExMode == 0 || (app::MonitorExMode == 3 && GraphMltMode == 0)) {
                if (!check(dev::Monitor_Start(cur))) return 0;
                m_bMonitor_start = true;
            }
            if (type == 12 && unitPosition() < 0) return 0;
            // The flag marks a station that is programmed but not yet read; it is cleared after
            // the wait, just before the samples are fetched.
            SetAxisFlag(station, true);
            // The unit's station is left to record; its samples are fetched by a later call with
            // phase 2.
            if (phase == 1 && unit) return -1;
        } else if (!select()) {
            // A unit's station is awaited and read at its own address: the station armed last
            // is not the one read first.
            return 0;
        }
        // Phase 1 of a unit has returned by now, so in the USB form it programs the station
        // without starting it, and the start comes with the reading call.
        if (ex) {
            if (!check(dev::MonitorEX_ReadEX(cur))) return 0;
            m_bMonitor_start = true;
        }
        // This second wait is for the recording itself; the first one was for whatever ran before
        // it.
        if (WaitMonitorReady(phase, 0) == 0) return 0;
        if (m_bStopReq) return -1;
        if (GetTuneData() != -1) return 0;
        if (type == 12 && unitPosition() < 0) return 0;
        SetAxisFlag(station, false);
        // The graph's data counts as invalid from before the first sample is overwritten until the
        // last one is in. A failed or stopped read returns in between and leaves it invalid, so a
        // mix of old and new samples is not taken for a full recording.
        g.SetGraphDataOK(false);
        SampledXDiv = 0;
        forms::SetMousePointer(forms::vbHourglass);
        lblMsg->SetVisible(true);
        lblMsg->SetCaption(m_sStatusMsg[6]);
        if (ReadMonitorData(ex ? MonitorTransfer::Fast : MonitorTransfer::Standard) == 0) return 0;
        if (m_bStopReq) return -1;
        g.SetGraphTrigPos(g.TrigPos());
        forms::SetMousePointer(forms::vbDefault);
        g.SetGraphDataOK(true);
        lblMsg->SetVisible(false);
        // A unit's recording ends here without a history entry or a redraw, since this call has
        // read only one of its stations.
        if (unit) return -1;
        if (BtnReread->Enabled()) {
            g.Add_HistData();
            if (txtHistory->Text().empty()) txtHistory->SetText(vb::CStr(g.HistCurrent()));
        }
        g.DrawGraph();
        g.BefDataStr();
        return -1;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        return 0;
    }
}

// Polls the monitor until its state is 0. Returns -1 when it gets there, but also after a stop,
// when the window unloads, or in phase 3 once state 1 is reached. 0 means a closed window, a lost
// link, a refused call, a hung recording or a run that ended the wait. Callers therefore test
// m_bStopReq after -1.
std::int16_t graph2_frm::WaitMonitorReady(std::int16_t phase, std::int16_t axis) {
    if (!app::IsFormOpenInHostMode("graph2_frm")) return 0;
    const bool ex = app::MonitorExMode == 1;
    const std::int16_t type = app::AmplifierType;
    // Type 25 takes the value of CmbXDiv[1] as it is; the others take ten times that of
    // CmbXDiv[0], so 5 becomes 50.
    const double tenDivisions = type == 25 ? vb::Val(CmbXDiv[1]->Text()) : vb::Val(CmbXDiv[0]->Text()) * 10;
    const std::int32_t limit = MonitorWaitLimit(tenDivisions, vb::Val(CmbXDivUsb->Text()), ex);
    // -1 differs from state 2, so a monitor already in state 2 at the first poll still starts the
    // clock properly.
    LONG previous = -1;
    std::int64_t recordingSince = 0;
    LONG state = 0;
    do {
        MonitorWaitStep();
        // Tested before the stop request, because that branch touches a label and a window being
        // unloaded should be left alone.
        if (m_bUnloading) return -1;
        if (m_bStopReq) {
            if (Graph2Open) lblMsg->SetVisible(false);
            return -1;
        }
        if (app::CommLost) return 0;
        state = 0;
        // The USB form asks the program's object, the standard form the window's own m_CurComm,
        // which on a multi-axis system belongs to the axis being recorded.
        const LONG ret = ex ? dev::MonitorEX_GetStateEX(comm::CurrentComm.Get(), state)
                            : dev::Monitor_GetState(m_CurComm.Get(), state);
        if (!Accepted(ret, m_CurComm.Get())) return 0;
        // Only an unbroken stay in state 2 is timed; any other state in between restarts the
        // clock, and time spent in other states has no limit here.
        if (state == 2) {
            const std::int64_t now = MonitorNowMs();
            if (previous != 2) {
                // The division drops the fraction: with a limit of 5, a stay of 5.9 seconds counts
                // as 5 and goes on, and 6.0 seconds ends it.
                recordingSince = now;
            } else if ((now - recordingSince) / 1000 > limit) {
                // The recording has hung.
                m_bStopReq = true;
                BtnStop_Click();
                if (Graph2Open) app::ShowMessage("9702", "", 0, 0);
                SamplingTimedOut = true;
                m_clsGraph2->SetBuffSize(0);
                return 0;
            }
        }
        previous = state;
        if (state != 0) {
            lblMsg->SetVisible(true);
            // State 4 keeps the caption already shown. A state outside the message table gives an
            // empty caption instead of reading past its end.
            if (state != 4) {
                std::string caption = state > 0 && state < static_cast<LONG>(m_sStatusMsg.size())
                                          ? m_sStatusMsg[static_cast<std::size_t>(state)]
                                          : "";
                // Axis 0 means that no axis is to be named, which is what the standard and USB
                // forms pass.
                if (axis != 0 && GraphMltMode != 0) caption += GraphUiText[14] + vb::CStr(axis);
                lblMsg->SetCaption(caption);
            }
        }
        // In phase 3, state 1 is enough for a unit or a multi-axis system: the wait ends while the
        // monitor is still in that state.
        if (phase == 3 && (type == 12 || type == 13 || GraphMltMode != 0) && state == 1) return -1;
        // During a run, state 1 may last until the run itself ends, so both hooks are asked on
        // each turn. Either one ends the wait with 0, and the second also sets IsGrpTrueFlg.
        if (HeaGraphRunFlag && state == 1) {
            if (app::CallHook(Hooks().adGsStateFlg, "graph::Hooks().adGsStateFlg", 0) == 1) return 0;
            if (app::CallHook(Hooks().pollRunStatus, "graph::Hooks().pollRunStatus", false)) {
                IsGrpTrueFlg = 2;
                return 0;
            }
        }
    } while (state != 0);
    if (!m_bUnloading) lblMsg->SetVisible(false);
    return -1;
}

// Works out the sampling setting from the time per division, notes the sample time in m_dSampTime
// and sends the setting to the device. Returns the setting, or -1 on failure. Types below 10 also
// get -1: for them m_dSampTime is updated but nothing is sent.
std::int32_t graph2_frm::SetSamplingTime(std::int16_t& mode) {
    const bool ex = app::MonitorExMode == 1;
    const std::int16_t type = app::AmplifierType;
    const bool doubled = GraphMltMode != 0 && Type22InRun;
    double p1 = 0, p2 = 0;
    if (ex) {
        // The USB form uses fixed periods, so the device is not asked.
        p1 = p2 = type == 25 ? 0.888888 : 0.444444;
    } else if (doubled) {
        p1 = p2 = PeriodFromReply("0003");
    } else {
        // The period is the armed axis's own: on a multi-axis system the program's object may
        // address another station (of another model, or none that answers).
        IDispTsSvCommunication* const periodObject = GraphMltMode != 0 ? m_CurComm.Get() : comm::CurrentComm.Get();
        const auto read = [&](int entry, double& period) {
            std::string reply = ReplyBuffer();
            const std::string& cmd = m_sMoniCmd[static_cast<std::size_t>(entry)];
            const LONG ret = dev::Generic_CommandData(periodObject, CommandCode(cmd), DataNumber(cmd), 0, "", 4, reply);
            if (!Accepted(ret, m_CurComm.Get())) return false;
            // The reply buffer is filled with null characters; c_str() cuts the text at the first
            // one before its first four characters are taken.
            period = PeriodFromReply(text::Left(reply.c_str(), 4));
            return true;
        };
        if (!read(4, p1) || !read(14, p2)) return -1;
    }
    std::int32_t c = SamplingSetting(m_clsGraph2->TimeDev(), p1, p2, type);
    // The setting counts from 0, so c stands for c + 1 periods: 4 with a period of 0.444444 gives
    // 2.22222.
    m_dSampTime = (c + 1) * p1;
    // Doubles the number of periods for this axis: 4 becomes 9, which is ten periods instead of
    // five. m_dSampTime was set before this and keeps the time from the undoubled setting.
    if (doubled && mode == 21) c = 2 * c + 1;
    if (type < 10) return -1;
    if (!ex) {
        LONG ret = -1;
        if (GraphMltMode != 0) {
            std::string reply = ReplyBuffer();
            ret = dev::Generic_CommandData(m_CurComm.Get(), CommandCode(m_sMoniCmd[6]), DataNumber(m_sMoniCmd[6]), 4,
                                           Hex4(c), 0, reply);
        } else {
            // The standard form sends the length of the whole recording instead of the setting.
            // Adding just under 1 before Int rounds up: 500.2 becomes 501, while 500 stays 500.
            const auto length = static_cast<LONG>(vb::Int(m_clsGraph2->BuffSize() * m_dSampTime + 0.9999999999999));
            ret = dev::Monitor_SetTime(m_CurComm.Get(), length);
        }
        if (!Accepted(ret, m_CurComm.Get())) return -1;
    } else {
        if (!Accepted(dev::MonitorEX_SetSamplingTimeEX(comm::CurrentComm.Get(), c), nullptr)) return -1;
    }
    return c;
}

// ---- the samples

void graph2_frm::StoreSample(IDispTsSvCommunication* obj, int n, const std::array<std::int32_t, 3>& raw,
                             const std::array<bool, 4>& digital, double time, bool everyChannel) {
    // Converts one sample and stores it at index n in each selected channel. A value that cannot
    // be used throws, which ends the whole read and is reported by the set-up method that started
    // it.
    clsGraph2& g = *m_clsGraph2;
    for (int ch = 0; ch < 3; ++ch) {
        const std::int16_t code = g.AChSel(ch);
        // -1 is a channel without a signal. The third channel also stays out when NumChMode is 0,
        // unless the caller asks for every channel.
        if (code == -1 || (ch == 2 && g.NumChMode() == 0 && !everyChannel)) continue;
        // The display value in the user's number format, as the server's value reads as text;
        // a value the server left empty is no number.
        double value = std::numeric_limits<double>::quiet_NaN();
        // The result of this call is not looked at; the NaN set beforehand is still there if no
        // value was written, and the next line catches it.
        dev::Monitor_ChangeData(obj, code, raw[static_cast<std::size_t>(ch)], value);
        if (std::isnan(value)) vb::RaiseVbError(vb::VbErrTypeMismatch);
        const double display = vb::CDbl(vb::CStr(value));
        const double factor = vb::CDbl(GetAnaSigName(g, static_cast<std::int16_t>(ch), -1, 0, 0, "", 4));
        const double stored = display * factor;
        // An infinite product is raised as an overflow rather than stored among the samples.
        if (std::isinf(stored)) vb::RaiseVbError(vb::VbErrOverflow);
        g.SetACh(ch, n, stored);
    }
    for (int k = 0; k < 4; ++k) g.SetDCh(k, n, digital[static_cast<std::size_t>(k)] ? 1 : 0);
    g.SetTimeSum(n, time);
}

// Fast fetches the whole recording in one call, Standard asks for it in blocks. Sample times start
// at 0 and grow by m_dSampTime, so SetSamplingTime must have run before. Returns 0 on failure and
// -1 otherwise, including after a stop.
std::int16_t graph2_frm::ReadMonitorData(MonitorTransfer transfer) {
    clsGraph2& g = *m_clsGraph2;
    double time = 0;
    if (transfer == MonitorTransfer::Fast) {
        if (!app::IsOnline) return 0;
        std::vector<LONG> digital, a1, a2, a3;
        const LONG ret = dev::MonitorEX_GetDataEX(comm::CurrentComm.Get(), digital, a1, a2, a3);
        if (!Accepted(ret, nullptr)) return 0;
        // The loop below uses the length of the digital array to index the three analog ones, so
        // their sizes are checked first.
        CheckRecordArrays(digital.size(), a1.size(), a2.size(), a3.size());
        const std::int32_t buffSize = g.BuffSize();
        int n = 0;
        // Ends at the shorter of what arrived and what the graph has room for; surplus samples are
        // dropped.
        for (std::size_t i = 0; i < digital.size() && n < buffSize; ++i, ++n) {
            MonitorEventPass();
            std::array<bool, 4> bits{};
            // Bit k is digital channel k: a value of 5 switches on channels 0 and 2.
            for (int k = 0; k < 4; ++k) bits[static_cast<std::size_t>(k)] = ((digital[i] >> k) & 1) != 0;
            StoreSample(m_CurComm.Get(), n, {a1[i], a2[i], a3[i]}, bits, time);
            time += m_dSampTime;
        }
        const auto count = static_cast<std::int64_t>(digital.size());
        if (count != buffSize) {
            app::ShowMessage("9702", "", 0, 0);
            // A short recording keeps what arrived; a long one keeps the size made for it.
            if (count < buffSize) g.SetChgBuffSize(static_cast<std::int32_t>(count));
        }
        GetGrfFftDt(*this);
        return -1;
    }
    IDispTsSvCommunication* obj = m_CurComm.Get();
    const std::int32_t buffSize = g.BuffSize();
    for (std::int32_t n = 0; n < buffSize; ++n) {
        MonitorEventPass();
        if (n % 20 == 0) {
            // The last block is cut to what remains. A size of 50 is read as 20 from 0, 20 from 20
            // and 10 from 40.
            const LONG m = buffSize - n < 20 ? buffSize % 20 : 20;
            if (!Accepted(dev::Monitor_Read(obj, 1, n, m), obj)) return 0;
        }
        // The event pass above may have run the Stop button, so the flag is tested for every
        // sample.
        if (m_bStopReq) {
            if (Graph2Open) lblMsg->SetVisible(false);
            return -1;
        }
        std::array<bool, 4> bits{};
        LONG r1 = 0, r2 = 0, r3 = 0;
        // The index n counts over the whole recording, not within the block just read.
        if (!Accepted(dev::Monitor_GetData2(obj, n, bits[0], bits[1], bits[2], bits[3], r1, r2, r3), obj)) return 0;
        StoreSample(obj, n, {r1, r2, r3}, bits, time);
        time += m_dSampTime;
    }
    GetGrfFftDt(*this);
    return -1;
}

// ---- the raw frames of one axis of a multi-axis system

std::int16_t graph2_frm::SetupMonitorRaw(std::int16_t& axis, std::int16_t& phase, const std::string& codeText,
                                         std::int16_t& kind) {
    // Same results as SetupMonitor: 0 for a failure, -1 for a finished step or a stop. On a
    // multi-axis system phase 1 programs and starts one axis and phase 2 waits and reads;
    // otherwise both happen in one call.
    try {
        clsGraph2& g = *m_clsGraph2;
        IDispTsSvCommunication* obj = m_CurComm.Get();
        const auto check = [&](LONG ret) { return Accepted(ret, obj); };
        const auto send = [&](const std::string& cmd, const std::string& dataNo, const std::string& data) {
            std::string reply = ReplyBuffer();
            // The length is taken from the data itself, so commands of different sizes can share
            // this helper.
            return check(dev::Generic_CommandData(obj, cmd, dataNo, static_cast<LONG>(data.size()), data, 0, reply));
        };
        const auto sendEntry = [&](int entry, const std::string& data) {
            const std::string& cmd = m_sMoniCmd[static_cast<std::size_t>(entry)];
            return send(CommandCode(cmd), DataNumber(cmd), data);
        };

        if (phase != 2 || GraphMltMode == 0) {
            // This form stops the monitor first, so the wait below is for it to come to rest and
            // not for a full recording.
            if (!check(dev::Monitor_Stop(obj))) return 0;
            if (!app::ViaMotionBoard && app::HostStartMode != 2 && kind != 22 && kind != 24) {
                std::string reply = ReplyBuffer();
                const std::string& cmd = m_sMoniCmd[22];
                if (!check(dev::Generic_CommandDataUsb(obj, CommandCode(cmd), DataNumber(cmd), 4, "0000", 0, reply)))
                    return 0;
            }
            if (WaitMonitorReady(phase, axis) == 0) return 0;
            if (m_bStopReq) return -1;
            const std::string codes = CutChannelCodes(codeText, g.NumChMode());
            // Sixteen F digits are eight code pairs set to unused, which clears the earlier
            // selection before the new one is sent.
            if (!sendEntry(5, std::string(16, 'F'))) return 0;
            // The digital codes in the codes of this axis's amplifier.
            std::string channels;
            for (int k = 0; k < 4; ++k) {
                const std::string pair = text::Mid(codes, 2 * k + 1, 2);
                if (pair == "FF") {
                    channels += pair;
                    continue;
                }
                const auto c = static_cast<std::int16_t>(vb::Val("&H" + pair));
                const auto ks = static_cast<std::size_t>(k);
                // DigChAxis holds blocks of four: the axis at k, its type at k + 8 and its unit at
                // k + 12.
                const std::int16_t type = DigChAxis[ks + 8], unit = DigChAxis[ks + 12], ax = DigChAxis[ks];
                // Codes from 128 up are looked up in a second range that starts at 1000, and the
                // 128 is added back to the answer. Code 85 hex is 133 and is looked up as 1005; an
                // answer of "05" is sent as "85".
                if (c < 128)
                    channels += Hex2(static_cast<std::int32_t>(
                        vb::Val("&H" + GetDigSigName(g, static_cast<std::int16_t>(k), c, type, unit, 1, 1, ax))));
                else
                    channels += Hex2(
                        static_cast<std::int32_t>(vb::Val(
                            "&H" + GetDigSigName(g, static_cast<std::int16_t>(k),
                                                 static_cast<std::int16_t>(c - 128 + 1000), type, unit, 2, 1, ax))) +
                        128);
            }
            channels += RawAnalogPart(codes) + "FF";
            if (!sendEntry(5, channels)) return 0;
            // Evaluations only where their signal is recorded on this axis.
            bool settling = false, overshoot = false;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // A channel that shows another axis does not count, even if it has an evaluation
                // signal selected.
                if (AnaChAxis[ch] != axis) continue;
                settling = settling || AnaChAxis[ch + 9] == 19;
                overshoot = overshoot || AnaChAxis[ch + 9] == 20;
            }
            if (g.SeiteiNo() != -1 && settling) {
                if (!sendEntry(18, Hex4(g.SeiteiNo()))) return 0;
                if (g.SeiteiNo() == 1 && !sendEntry(20, Hex4(g.SeiteiP()))) return 0;
                if (g.SeiteiNo() == 2 && !sendEntry(20, Hex4(g.SeiteiV()))) return 0;
            }
            if (g.OverSNo() != -1 && overshoot) {
                if (!sendEntry(19, Hex4(g.OverSNo()))) return 0;
                if (!sendEntry(21, Hex4(g.OverST()))) return 0;
                if (!sendEntry(27, "03E8")) return 0;
            }
            // Stays 0 until the device has answered, as in the standard form.
            g.SetBuffSize(0);
            LONG size = 0;
            if (!check(dev::Monitor_GetSize(obj, size))) return 0;
            g.SetBuffSize(size);
            // Needs the device's period but must come after the size is known; kind is passed as
            // the mode, where 21 can double the setting.
            if (SetSamplingTime(kind) == -1) return 0;
            // The trigger text: position digit, edge digit, source.
            const std::string& t = m_sTrigCmd;
            const auto s = static_cast<std::int32_t>(vb::Val("&H" + text::Mid(t, 3, 2)));
            // -1 and sources from 1000 up are digital; the rest are analog codes.
            const bool analog = !(g.TrigSrc() == -1 || g.TrigSrc() >= 1000);
            std::string source = text::Mid(t, 3, 2);
            std::string level;
            if (!analog) {
                if (s == 255)
                    source = "FF";
                else if (s >= 128)
                    source = Hex2(static_cast<std::int32_t>(vb::Val(
                                      "&H" + GetDigSigName(g, -1, -1, TrigAxis[2], TrigAxis[3], 2, 1, TrigAxis[0]))) +
                                  128);
                else
                    source = Hex2(static_cast<std::int32_t>(
                        vb::Val("&H" + GetDigSigName(g, -1, -1, TrigAxis[2], TrigAxis[3], 1, 1, TrigAxis[0]))));
            } else {
                // The source is used as an index into the table below, so one outside 0 to 255 is
                // raised as a subscript error and ends the set-up with 0.
                if (g.TrigSrc() < 0 || g.TrigSrc() > 255) vb::RaiseVbError(vb::VbErrSubscript);
                const AnaDefEntry& def =
                    SignalTablesFor(TrigAxis[0], TrigAxis[2], TrigAxis[3]).def[static_cast<std::size_t>(g.TrigSrc())];
                // The level is scaled with the two factors of the trigger's own axis, which may
                // differ from those of the axis being programmed.
                level = RawTriggerLevel(m_sTrigLevCmd, def.a, def.b);
            }
            // The third trigger mode overrides whichever source was worked out above.
            if (CmbTrMode->ListIndex() == 2) source = "FF";
            const std::string trigger = RawTriggerPositionDigit(t) + text::Mid(t, 2, 1) + source;
            const int triggerEntry = analog ? 8 : 7;
            const bool onTriggerAxis = GraphMltMode == 0 || axis == TrigAxis[0];
            // Only the axis that owns the trigger gets its source and, for an analog trigger, the
            // level.
            if (GraphMltMode != 0 && axis == TrigAxis[0]) {
                if (!sendEntry(triggerEntry, trigger)) return 0;
                if (analog && !sendEntry(9, level)) return 0;
            }
            // Each axis is then told its part: F3 on the trigger's axis, F1 elsewhere if the
            // trigger text has no source, F0 elsewhere if it has one. With a trigger starting
            // "21", the owner gets "21F3" and the others "21F0" or "21F1".
            const std::string role = onTriggerAxis ? "F3" : (text::Right(t, 2) == "FF" ? "F1" : "F0");
            if (!sendEntry(triggerEntry, text::Left(trigger, 2) + role)) return 0;
            // Sent after all settings; the monitor counts as started from here, so channels, size,
            // sampling and trigger must be in place by now.
            if (!sendEntry(11, comm::CommandGuardWord())) return 0;
            m_bMonitor_start = true;
            SetAxisFlag(axis, true);
            // The other axes can now be started before this one is read by a call with phase 2.
            if (phase == 1 && GraphMltMode != 0) return -1;
        }
        // The read of this axis; the monitor's transfer form stays as the link has it.
        if (WaitMonitorReady(phase, axis) == 0) return 0;
        if (m_bStopReq) return -1;
        // From here the order is that of SetupMonitor: the data is marked invalid, read, and
        // marked valid only when complete.
        SetAxisFlag(axis, false);
        g.SetGraphDataOK(false);
        SampledXDiv = 0;
        forms::SetMousePointer(forms::vbHourglass);
        lblMsg->SetVisible(true);
        lblMsg->SetCaption(m_sStatusMsg[6] + GraphUiText[14] + vb::CStr(axis));
        if (ReadMonitorData(MonitorTransfer::Standard) == 0) return 0;
        if (m_bStopReq) return -1;
        g.SetGraphTrigPos(g.TrigPos());
        forms::SetMousePointer(forms::vbDefault);
        g.SetGraphDataOK(true);
        lblMsg->SetVisible(false);
        // Neither the history nor the drawing is touched, since only this one axis has been read.
        return -1;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        return 0;
    }
}

}  // namespace twr::graph
