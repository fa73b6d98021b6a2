// The graph window's re-read: the recording the amplifier still holds, shown again with the
// channels, trigger and sampling time that produced it, as read back from the amplifier with
// raw queries.
#include <cstring>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "graph/amp_identity.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "graph/monitor_setup.h"
#include "graph/reread_answers.h"
#include "graph/signal_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace dev = comm::device;

namespace {

constexpr std::int16_t kStyleCritical = 16;

// A reply buffer as the server expects it.
std::string Graph2RereadReplyBuffer() { return std::string(255, '\0'); }

// The answer in a reply buffer: its text before the first code 0.
std::string AnswerOf(const std::string& reply) { return std::string(reply.c_str(), std::strlen(reply.c_str())); }

// A result the caller may go on with: success, or a code the checker accepts.
bool Graph2RereadAccepted(LONG ret) {
    return ret == -1 || comm::CheckComResult(ret, "", nullptr, nullptr, nullptr, 0) != 0;
}

// Two hexadecimal digits as 0 to 255 (as far as they are digits).
std::int32_t HexPair(const std::string& pair) { return static_cast<std::int32_t>(vb::Val("&H" + pair)); }

// The amplifier's type text still has the right form; false ends the re-read without a word.
bool AmplifierStillFits() {
    std::int16_t match = 0;
    std::string typeText;
    return comm::CheckAmplifierModel(match, typeText) != 0;
}

const DigSigEntry& DigitalEntry(std::int16_t position) {
    const DigSigTable& list = position >= 1000 ? StandardSignals.dig2 : StandardSignals.dig1;
    return list[static_cast<std::size_t>(position >= 1000 ? position - 1000 : position)];
}

const AnaSigEntry& AnalogEntry(std::int32_t code) {
    if (code < 0 || code >= kSignalEntries) throw vb::VbError(vb::VbErrSubscript);
    return StandardSignals.ana[static_cast<std::size_t>(code)];
}

// A digital signal code of the amplifier (00-7F list 1, 80-FE list 2 plus 128): the window's
// code for it (list-1 position or 1000 + list-2 position), -1 when none.
std::int16_t DigitalPosition(std::int32_t code) {
    if (code == 0xFF) return -1;
    return code >= 0x80 ? FindDigList2Index(code - 0x80) : FindDigList1Index(code);
}

}  // namespace

void graph2_frm::BtnReread_Click() {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        GraphButtonEnable(0);
        return;
    }
    if (!m_bStopReq) BtnStop_Click();
    app::ShowMessage("9726", "", app::kStyleInformation, 2);
    std::int16_t read = 0;
    try {
        SetEnabled(false);
        lblMsg->SetVisible(true);
        lblMsg->SetCaption(m_sStatusMsg[6]);
        BtnReread->SetEnabled(false);
        forms::SetMousePointer(forms::vbHourglass);
        read = RereadMonitorData();
        if (!m_bUnloading && Graph2Open) CmbXDiv_LostFocus(app::AmplifierType == 25 ? 1 : 0);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
    // The window given back; one closed during the read keeps its controls as its closing left them.
    SetEnabled(true);
    forms::SetMousePointer(forms::vbDefault);
    if (!m_bUnloading && Graph2Open) {
        lblMsg->SetVisible(false);
        BtnReread->SetEnabled(true);
        clsGraph2& g = *m_clsGraph2;
        g.MenusFromData();
        for (std::int16_t ch = 0; ch < 3; ++ch) g.BtnGraph(ch);
        if (read == 0) GraphButtonEnable(0);
    }
    // Start asks for a channel choice before the next recording.
    m_bWaveOK = false;
}

std::int16_t graph2_frm::RereadMonitorData() {
    clsGraph2& g = *m_clsGraph2;
    if (!comm::CurrentComm) throw vb::VbError(vb::VbErrObjectNotSet);
    IDispTsSvCommunication* cur = comm::CurrentComm.Get();

    // The signal tables and the analog codes of the amplifier.
    SignalTablesReady = false;
    const auto first = static_cast<std::int16_t>(vb::Val("&H" + text::Mid(m_sMoniCmd[1], 4, 2)));
    if (ReadAnalogDataCodes(cur, first) == 0) return 0;
    SignalTablesReady = true;
    LoadSignalTables();
    g.SetGraphDataOK(false);
    SampledXDiv = 0;

    // The channels: four digital codes, then three analog codes.
    std::string reply = Graph2RereadReplyBuffer();
    if (!Graph2RereadAccepted(dev::Generic_CommandData(cur, "36", "04", 0, "", 16, reply))) return 0;
    m_sWaveCmd = AnswerOf(reply);
    int analogUsed = 0;
    for (int pos = 1; pos <= static_cast<int>(m_sWaveCmd.size()) && pos < 15; pos += 2) {
        const std::int32_t c = HexPair(text::Mid(m_sWaveCmd, pos, 2));
        if (pos < 9) {
            const int k = (pos - 1) / 2;
            const std::int16_t position = DigitalPosition(c);
            g.SetDChSel(k, position);
            LblDigital[static_cast<std::size_t>(k)]->SetCaption(position == -1 ? GraphUiText[10]
                                                                               : DigitalEntry(position).name);
            continue;
        }
        const int ch = (pos - 9) / 2;
        if (c == 0xFF) {
            g.SetAChSel(ch, -1);
            LblCh[static_cast<std::size_t>(ch)]->SetCaption(GraphUiText[10]);
            continue;
        }
        const AnaSigEntry& entry = AnalogEntry(c);
        g.SetAChSel(ch, static_cast<std::int16_t>(c));
        LblCh[static_cast<std::size_t>(ch)]->SetCaption(entry.caption);
        ++analogUsed;
    }

    // The trigger: a digital source, else an analog one with its level.
    const auto noTrigger = [&] {
        g.SetTrigSrc(-1);
        lblTrig[0]->SetCaption(TrigDlgText[6]);
        lblTrig[1]->SetCaption("");
        picTrig->SetPicture(forms::Picture());
    };
    const auto query = [&](int entry, std::string& buffer) {
        const std::string& cmd = m_sMoniCmd[static_cast<std::size_t>(entry)];
        dev::Generic_CommandData(cur, text::Trim(text::Left(cmd, 2)), text::Trim(text::Mid(cmd, 3, 4)), 0, "", 4,
                                 buffer);
        return AmplifierStillFits();
    };
    // The digital trigger's query is sent with the buffer that holds the channel answer.
    if (!query(28, reply)) return 0;
    std::string trigger = AnswerOf(reply);
    if (!trigger.empty()) {
        const std::int32_t s = HexPair(text::Right(trigger, 2));
        if (s == 0xFF) {
            noTrigger();
        } else {
            const std::int16_t position = DigitalPosition(s);
            if (position == -1) {
                noTrigger();
            } else {
                g.SetTrigSrc(static_cast<std::int16_t>(position + 1000));
                lblTrig[0]->SetCaption(DigitalEntry(position).name);
            }
            lblTrig[1]->SetCaption("");
        }
        if (g.TrigSrc() == -1) {
            if (!query(29, reply)) return 0;
            trigger = AnswerOf(reply);
            const std::int32_t a = HexPair(text::Right(trigger, 2));
            if (a == 0xFF) {
                noTrigger();
            } else {
                const AnaSigEntry& entry = AnalogEntry(a);
                g.SetTrigSrc(static_cast<std::int16_t>(a));
                lblTrig[0]->SetCaption(entry.caption);
                std::string level = Graph2RereadReplyBuffer();
                if (!query(30, level)) return 0;
                const auto value = static_cast<std::int16_t>(vb::Val("&H" + text::Left(AnswerOf(level), 4)));
                lblTrig[1]->SetCaption(vb::CStr(value) + entry.unit);
            }
        }
        g.SetTrigPos(RereadTriggerPosition(trigger));
        if (text::Right(trigger, 2) != "FF") {
            const bool falling = vb::CDbl(text::Mid(trigger, 2, 1)) != 0;
            g.SetTrigUp(!falling);
            picTrig->SetPicture(GraphBtnPicture[falling ? 2 : 0]);
        } else {
            picTrig->SetPicture(forms::Picture());
        }
    }

    if (analogUsed == 0) {
        app::ShowMessage("0298", "", kStyleCritical, 0);
        return 0;
    }
    if (app::MonitorExMode == 1) CmbXDivUsb->SetListIndex(0);
    if (analogUsed == 2) g.SetNumChMode(0);
    if (analogUsed == 3) g.SetNumChMode(1);
    BtnWave3();
    BtnTorque->SetEnabled(g.GraphDataOK() && TorqueChannelsSelected(g, lblCHJK[0]->Caption(), lblCHJK[1]->Caption()));
    BtnFFT->SetEnabled(g.GraphDataOK());
    BtnTune->SetEnabled(false);

    // The size of the recording and the time between its samples. The record on display stays
    // until the samples are read.
    LONG size = 0;
    if (!Graph2RereadAccepted(dev::Monitor_GetSize(cur, size))) return 0;
    if (size <= 0) {
        app::ShowMessage("0298", "", kStyleCritical, 0);
        return 0;
    }
    double factor = 0.444444, offset = 0.444444;
    if (GraphMltMode == 0) {
        const auto period = [&](int entry, double& value) {
            const std::string& cmd = m_sMoniCmd[static_cast<std::size_t>(entry)];
            std::string answer = Graph2RereadReplyBuffer();
            if (!Graph2RereadAccepted(
                    dev::Generic_CommandData(cur, text::Left(cmd, 2), text::Mid(cmd, 4, 2), 0, "", 4, answer)))
                return false;
            value = PeriodFromReply(text::Left(AnswerOf(answer), 4));
            return true;
        };
        if (!period(4, factor) || !period(14, offset)) return 0;
    }
    std::string sampling = Graph2RereadReplyBuffer();
    if (!Graph2RereadAccepted(dev::Generic_CommandData(cur, "36", "05", 0, "", 4, sampling))) return 0;
    sampling = AnswerOf(sampling);
    const double sampTime = RereadSamplingTime(RereadSamplingSetting(sampling), factor, offset);
    GraphNoOp("<<===", 1);
    GraphNoOp("[36:04] Receive data is " + m_sWaveCmd, 1);
    GraphNoOp("Monitor_GetSize is " + std::to_string(size), 1);
    GraphNoOp("[36:05] Receive data is " + sampling + " Sampling time is " + vb::CStr(sampTime), 1);
    GraphNoOp("===>>", 1);
    // Time stamps that stand still or run backwards make no recording.
    if (!(sampTime > 0)) {
        app::ShowMessage("0298", "", kStyleCritical, 0);
        return 0;
    }

    LONG state = 0;
    if (!Graph2RereadAccepted(dev::Monitor_GetState(cur, state))) return 0;
    if (state == 1) {
        app::ShowMessage("0296", "", app::kStyleExclamation, 0);
        return 0;
    }
    if (state == 2) {
        app::ShowMessage("0297", "", app::kStyleExclamation, 0);
        return 0;
    }

    // The samples, point by point; the window's closing ends the read.
    g.SetBuffSize(size);
    m_dSampTime = sampTime;
    double time = 0;
    for (std::int32_t n = 0; n < size; ++n) {
        MonitorEventPass();
        if (m_bUnloading || !Graph2Open) return 0;
        if (n % 20 == 0) {
            const LONG m = size - n < 20 ? size % 20 : 20;
            if (!Graph2RereadAccepted(dev::Monitor_Read(cur, 1, n, m))) return 0;
        }
        std::array<bool, 4> bits{};
        LONG r1 = 0, r2 = 0, r3 = 0;
        if (!Graph2RereadAccepted(dev::Monitor_GetData2(cur, n, bits[0], bits[1], bits[2], bits[3], r1, r2, r3)))
            return 0;
        StoreSample(cur, n, {r1, r2, r3}, bits, time, true);
        time += m_dSampTime;
    }

    g.SetGraphTrigPos(g.TrigPos());
    forms::SetMousePointer(forms::vbDefault);
    g.SetGraphDataOK(true);
    BtnYOptimaze->SetEnabled(true);
    EnableTimeBaseCombos(-1);
    g.Add_HistData();
    if (txtHistory->Text().empty()) txtHistory->SetText(vb::CStr(g.HistCurrent()));
    HistoryButtonEnable();
    // The FFT window's source is the record on display.
    GetGrfFftDt(*this);
    g.DrawGraph();
    g.SetSaveMenu(true);
    g.SetJpegMenu(true);
    g.MenuSetting();
    return -1;
}

void graph2_frm::SetHardName(const std::string& text) { txtHardName->SetText(text); }

}  // namespace twr::graph
