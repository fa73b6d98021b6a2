#include "monitor/gui/ampchkans_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kTextCount = 19;
using forms::RGB;
using forms::VbColor;
constexpr VbColor kNeutral = forms::vbButtonFaceRgb;
constexpr int kAmpchkansKeyK = 75;
constexpr int kAmpchkansShiftCtrl = 2;
constexpr int kAmpchkansShiftWin = 8;

// The grid: rows of the places, columns of the two blocks.
constexpr int kAmpchkansRowTop = 1300;
constexpr int kRowPitch = 330;
constexpr int kAmpchkansRowHeight = 255;
constexpr int kAmpchkansNameWidth = 1400;
constexpr int kVerdictWidth = 900;
constexpr int kColumns[8] = {240, 1680, 2760, 4200, 5400, 6840, 7920, 9360};
int AmpchkansRowTop(int row) { return kAmpchkansRowTop + row * kRowPitch; }

// A call's result: true when the caller may go on (success, or a warning the checker let pass).
bool AmpchkansChecked(LONG code) { return code == -1 || comm::CheckComResult(code) != 0; }

}  // namespace

AmpChkAns_frm::AmpChkAns_frm()
    : forms::Form("AmpChkAns_frm", forms::FormKind::MdiChild), texts(static_cast<std::size_t>(kTextCount + 1)) {
    using namespace forms;
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1");
    Shape1->Move(120, 960, 10260, 4800);
    for (std::size_t k = 0; k < Label1.size(); ++k) Label1[k] = std::make_unique<Label>(*this, "Label1", int(k));
    Label1[1]->Move(240, 120, 5000, 375);
    Label1[0]->Move(6840, 160, 3420, 330);
    Label1[0]->SetAlignment(2);
    Label1[2]->Move(kColumns[0], 600, 2400, 255);
    Label1[3]->Move(kColumns[2], 600, 2400, 255);
    // Column headings: the pins and results of both blocks, and the extra item's heading.
    Label1[4]->Move(kColumns[0], 1020, kAmpchkansNameWidth, 255);
    Label1[10]->Move(kColumns[1], 1020, kVerdictWidth, 255);
    Label1[5]->Move(kColumns[2], 1020, kAmpchkansNameWidth, 255);
    Label1[11]->Move(kColumns[3], 1020, kVerdictWidth, 255);
    Label1[6]->Move(kColumns[4], 1020, kAmpchkansNameWidth, 255);
    Label1[7]->Move(kColumns[6], 1020, kAmpchkansNameWidth, 255);
    Label1[9]->Move(kColumns[4], AmpchkansRowTop(8) + 60, 2400, 255);
    Label1[8]->Move(kColumns[6], AmpchkansRowTop(8) + 60, kAmpchkansNameWidth, 255);
    for (int p = 0; p < 12; ++p) {
        const auto i = static_cast<std::size_t>(p);
        Label2[i] = std::make_unique<Label>(*this, "Label2", p);
        Label2[i]->Move(kColumns[0], AmpchkansRowTop(p), kAmpchkansNameWidth, kAmpchkansRowHeight);
        Label3[i] = std::make_unique<Label>(*this, "Label3", p);
        Label3[i]->Move(kColumns[1], AmpchkansRowTop(p), kVerdictWidth, kAmpchkansRowHeight);
        Label4[i] = std::make_unique<Label>(*this, "Label4", p);
        Label4[i]->Move(kColumns[2], AmpchkansRowTop(p), kAmpchkansNameWidth, kAmpchkansRowHeight);
        Label5[i] = std::make_unique<Label>(*this, "Label5", p);
        Label5[i]->Move(kColumns[3], AmpchkansRowTop(p), kVerdictWidth, kAmpchkansRowHeight);
        for (Label* l : {Label3[i].get(), Label5[i].get()}) l->SetAlignment(2);
    }
    for (int p = 10; p < 20; ++p) {
        Line1[static_cast<std::size_t>(p)] = std::make_unique<LineShape>(*this, "Line1", p);
        const int y = AmpchkansRowTop(p - 10) + kAmpchkansRowHeight + 30;
        Line1[static_cast<std::size_t>(p)]->SetPoints(kColumns[2], y, kColumns[3] + kVerdictWidth, y);
    }
    for (int e = 0; e < 10; ++e) {
        const auto i = static_cast<std::size_t>(e);
        // Elements 8 and 9 stand below the places 12-19, after the extra item's heading.
        const int row = e < 8 ? e : e + 1;
        Label6[i] = std::make_unique<Label>(*this, "Label6", e);
        Label6[i]->Move(kColumns[4], AmpchkansRowTop(row) + (e < 8 ? 0 : 120), kAmpchkansNameWidth,
                        kAmpchkansRowHeight);
        Label7[i] = std::make_unique<Label>(*this, "Label7", e);
        Label7[i]->Move(kColumns[5], AmpchkansRowTop(row) + (e < 8 ? 0 : 120), kVerdictWidth, kAmpchkansRowHeight);
        Label7[i]->SetAlignment(2);
        if (e >= 8) continue;
        Label8[i] = std::make_unique<Label>(*this, "Label8", e);
        Label8[i]->Move(kColumns[6], AmpchkansRowTop(row), kAmpchkansNameWidth, kAmpchkansRowHeight);
        Label9[i] = std::make_unique<Label>(*this, "Label9", e);
        Label9[i]->Move(kColumns[7], AmpchkansRowTop(row), kVerdictWidth, kAmpchkansRowHeight);
        Label9[i]->SetAlignment(2);
    }
    Label10 = std::make_unique<Label>(*this, "Label10");
    Label10->Move(240, 5940, 6400, 255);
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(7560, 5880, 1300, 400);
    Command2->Click = [this] { Command2_Click(); };
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(9000, 5880, 1300, 400);
    Command1->Click = [this] { Command1_Click(); };
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 10700, 6900);
}

AmpChkAns_frm::~AmpChkAns_frm() = default;

forms::Label* AmpChkAns_frm::NameLabel(bool input, std::size_t place) const {
    if (place < 12) return (input ? Label2 : Label4)[place].get();
    if (place < 20) return input ? Label6[place - 12].get() : Label8[place - 12].get();
    return nullptr;
}

forms::Label* AmpChkAns_frm::VerdictLabel(bool input, std::size_t place) const {
    if (place < 12) return (input ? Label3 : Label5)[place].get();
    if (place < 20) return input ? Label7[place - 12].get() : Label9[place - 12].get();
    return nullptr;
}

void AmpChkAns_frm::SetState(const std::string& text, forms::VbColor color) {
    Label1[0]->SetCaption(text);
    Label1[0]->SetBackColor(color);
}

void AmpChkAns_frm::Form_Load() {
    try {
        loadFailed_ = false;
        app::ApplyFormLook(*this, -1);
        Shape1->SetBackStyle(1);
        Shape1->SetBackColor(RGB(224, 224, 224));
        Shape1->SetFillColor(RGB(192, 192, 192));
        Shape1->SetBorderWidth(2);
        SetupDone = InputPinCount = OutputPinCount = RunTicks = ExtraItemMask = BadCount = ResultShown = 0;
        InputPinNames.clear();
        OutputPinNames.clear();
        InputPinBits.clear();
        OutputPinBits.clear();
        Label1[1]->SetFontSize(12);
        SetKeyPreview(true);  // the detail chord reaches the window before its controls
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "B201") == 0) {
            loadFailed_ = true;
            return;
        }
        SetCaption(texts[1]);
        for (int k = 0; k < 4; ++k)
            Label1[static_cast<std::size_t>(k)]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        for (int k = 4; k <= 8; ++k) Label1[static_cast<std::size_t>(k)]->SetCaption(texts[6]);
        Label1[9]->SetCaption(texts[7]);
        Label1[10]->SetCaption(texts[8]);
        Label1[11]->SetCaption(texts[8]);
        Label10->SetCaption(texts[17]);
        Command2->SetCaption(texts[18]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        loadFailed_ = true;
    }
}

bool AmpChkAns_frm::GetPinNum() {
    try {
        LONG count = 0;
        LONG r = comm::device::Diagnosis_GetDioSize(comm::CurrentComm.Get(), 1, count);
        if (!AmpchkansChecked(r)) return false;
        InputPinCount = static_cast<std::int16_t>(count);
        // The counts hide the places without a pin (places 10 and 11 too: they have labels of
        // their own in this grid).
        for (std::size_t p = static_cast<std::size_t>(std::max<LONG>(count, 0)); p < 12; ++p) {
            Label2[p]->SetVisible(false);
            Label3[p]->SetVisible(false);
        }
        count = 0;
        r = comm::device::Diagnosis_GetDioSize(comm::CurrentComm.Get(), 2, count);
        if (!AmpchkansChecked(r)) return false;
        OutputPinCount = static_cast<std::int16_t>(count);
        for (std::size_t p = static_cast<std::size_t>(std::max<LONG>(count, 0)); p < 12; ++p) {
            Label4[p]->SetVisible(false);
            Label5[p]->SetVisible(false);
            if (p < 10) Line1[10 + p]->SetVisible(false);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool AmpChkAns_frm::GetPinData() {
    try {
        const PinTable table = ReadPinTable(app::DataFolder + "AmpChkPin.dat");
        InputPinNames = table.InputPinNames;
        OutputPinNames = table.OutputPinNames;
        InputPinBits = table.InputPinBits;
        OutputPinBits = table.OutputPinBits;
        for (std::size_t p = 0; p < table.Places(); ++p) {
            // A place from the count on has no label below place 12; one beyond place 19 (or an
            // input at place 20, where the extra item stands) has none at all.
            if (static_cast<LONG>(p) < InputPinCount && p < 12) {
                Label2[p]->SetCaption(InputPinNames[p]);
            } else if (!InputPinNames[p].empty() && p >= 12 && p < 20) {
                Label6[p - 12]->SetCaption(InputPinNames[p]);
            }
            if (static_cast<LONG>(p) < OutputPinCount && p < 12) {
                Label4[p]->SetCaption(OutputPinNames[p]);
            } else if (!OutputPinNames[p].empty() && p >= 12 && p < 20) {
                Label8[p - 12]->SetCaption(OutputPinNames[p]);
            }
        }
        if (!app::IsOnline) {
            Label6[8]->SetCaption(texts[14]);
            return true;
        }
        LONG valueType = 0;
        std::string value;
        const LONG r = comm::ReadParameter("2", "22", valueType, value);
        const bool good = r == -1 || (r > 0 && valueType != 0);
        if (!good && comm::CheckComResult(r) == 0) return false;
        ExtraItemMask = ExtraItemMaskOf(value);
        Label6[8]->SetCaption(texts[ExtraItemMask == 2 ? 15 : 14]);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

bool AmpChkAns_frm::ChkTestMod() {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG mode = 0;
        if (!AmpchkansChecked(comm::device::TestRun_GetCurrentMode(c, mode))) return false;
        app::CurrentTestMode = mode;
        if (mode != 0) {
            app::ShowReasonMessage(mode);
            return false;
        }
        if (!AmpchkansChecked(comm::device::TestRun_SelectRunMode(c, 7))) return false;
        mode = 0;
        if (!AmpchkansChecked(comm::device::TestRun_GetCurrentMode(c, mode))) return false;
        app::CurrentTestMode = mode;
        if (mode != 7) {
            forms::ShowForm("AmpChkStop_frm");
            return false;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChkAns_frm::Form_Activate() {
    try {
        if (loadFailed_) {
            Unload();
            return;
        }
        if (SetupDone == 1) return;
        const bool counted = GetPinNum();
        if (!counted || !GetPinData()) {
            Unload();
            return;
        }
        if (!app::IsOnline) {
            Command2->SetEnabled(false);
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyAmpChk();
            SetupDone = 1;
            return;
        }
        if (!ChkTestMod()) {
            Unload();
            return;
        }
        SetupDone = 1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

bool AmpChkAns_frm::SetAmpChk() {
    try {
        return AmpchkansChecked(comm::device::TestRun_AmpDiagStart(comm::CurrentComm.Get()));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChkAns_frm::Command2_Click() {
    try {
        LONG mode = 0;
        if (!AmpchkansChecked(comm::device::TestRun_GetCurrentMode(comm::CurrentComm.Get(), mode))) {
            Command2->SetEnabled(false);
            SetState("----", kNeutral);
            return;
        }
        app::CurrentTestMode = mode;
        if (mode != 7) {
            app::ShowMessage("9713", "", app::kStyleInformation, 0);
            Unload();
            return;
        }
        if (forms::Form* detail = forms::FindLoadedForm("AmpChkDetl_frm")) detail->Unload();
        DspDmyAmpChk();
        ResultShown = 0;
        SetState(texts[19], kNeutral);
        if (!SetAmpChk()) {
            Command2->SetEnabled(false);
            SetState("----", kNeutral);
            Unload();
            return;
        }
        // Each run has its own 300 ticks: a count left by the run before would time this one
        // out early while the amplifier is still diagnosing.
        RunTicks = 0;
        Timer1->SetInterval(100);
        Timer1->SetEnabled(true);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool AmpChkAns_frm::GetAmpStts(std::int16_t& state) {
    try {
        LONG value = 0;
        if (!AmpchkansChecked(comm::device::TestRun_GetAmpDiagState(comm::CurrentComm.Get(), value))) return false;
        state = value == 0 ? 0 : value == 1 ? 1 : 2;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChkAns_frm::Timer1_Timer() {
    try {
        std::int16_t state = 0;
        if (!GetAmpStts(state)) {
            AmpChkEnd();
            return;
        }
        std::string text;
        VbColor color = kNeutral;
        if (state == 1) {
            text = texts[11];
            Command1->SetEnabled(false);
            Command2->SetEnabled(false);
            if (RunTicks >= kRunTickLimit) {
                AmpChkEnd();
                app::ShowMessage("0273", "", app::kStyleExclamation, 0);
                text = texts[13];
                color = kStoppedColor;
            } else {
                ++RunTicks;
                color = kRunningColor;
            }
        } else if (state == 2) {
            AmpChkEnd();
            app::ShowMessage("0272", "", app::kStyleExclamation, 0);
            text = texts[13];
            color = kStoppedColor;
        } else {
            AmpChkEnd();
            BadCount = 0;
            if (!GetAmpAns(1) || !GetAmpAns(2)) {
                Unload();
                return;
            }
            if (BadCount == 0)
                app::ShowMessage("9711", "", app::kStyleExclamation, 1);
            else
                app::ShowMessage("9709", "", app::kStyleExclamation, 2);
            ResultShown = 1;
            text = texts[12];
            color = kFinishedColor;
        }
        SetState(text, color);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool AmpChkAns_frm::GetAmpAns(std::int16_t kind) {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG word = 0;
        if (!AmpchkansChecked(comm::device::TestRun_GetAmpDiagResult(c, kind, word))) return false;
        std::string* words[3] = {&AmpChkWord03, &AmpChkWord04, &AmpChkWord05};
        const char* numbers[3] = {"03", "04", "05"};
        for (int k = 0; k < 3; ++k) {
            std::string answer;
            if (!AmpchkansChecked(comm::device::Generic_CommandData(c, "21", numbers[k], 0, "", 4, answer)))
                return false;
            *words[k] = answer;
        }
        const bool input = kind == 1;
        const std::vector<PlaceVerdict> verdicts = JudgePlaces(input ? InputPinBits : OutputPinBits, word);
        for (std::size_t p = 0; p < verdicts.size(); ++p) {
            if (verdicts[p] == PlaceVerdict::None) continue;
            const bool bad = verdicts[p] == PlaceVerdict::Bad;
            if (bad) ++BadCount;
            forms::Label* name = NameLabel(input, p);
            forms::Label* verdict = VerdictLabel(input, p);
            if (!name || !verdict) continue;  // a place beyond the grid has no labels
            name->SetBackColor(bad ? kBadColor : kGoodColor);
            verdict->SetCaption(texts[bad ? 10 : 9]);
            verdict->SetBackColor(bad ? kBadColor : kGoodColor);
        }
        const bool extraBad = (StatusWordValue(AmpChkWord03) & ExtraItemMask) != 0;
        if (extraBad) ++BadCount;
        Label7[8]->SetCaption(texts[extraBad ? 10 : 9]);
        Label7[8]->SetBackColor(extraBad ? kBadColor : kGoodColor);
        Label6[8]->SetBackColor(extraBad ? kBadColor : kGoodColor);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChkAns_frm::DspDmyAmpChk() {
    const std::string text = app::IsOnline ? "" : "----";
    SetState(text, kNeutral);
    for (std::size_t p = 0; p < 12; ++p) {
        for (forms::Label* v : {Label3[p].get(), Label5[p].get()}) v->SetCaption(text);
        for (forms::Label* l : {Label2[p].get(), Label3[p].get(), Label4[p].get(), Label5[p].get()})
            l->SetBackColor(kNeutral);
    }
    for (std::size_t e = 0; e < 10; ++e) {
        Label7[e]->SetCaption(text);
        Label6[e]->SetBackColor(kNeutral);
        Label7[e]->SetBackColor(kNeutral);
    }
    for (std::size_t e = 0; e < 8; ++e) {
        Label9[e]->SetCaption(text);
        Label8[e]->SetBackColor(kNeutral);
        Label9[e]->SetBackColor(kNeutral);
    }
}

void AmpChkAns_frm::AmpChkEnd() {
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
    Command1->SetEnabled(true);
    Command2->SetEnabled(true);
}

void AmpChkAns_frm::Command1_Click() { Unload(); }

void AmpChkAns_frm::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode != kAmpchkansKeyK ||
        (shift & (kAmpchkansShiftCtrl | kAmpchkansShiftWin)) != (kAmpchkansShiftCtrl | kAmpchkansShiftWin))
        return;
    if (ResultShown != 1) return;
    keyCode = 0;
    forms::ShowForm("AmpChkDetl_frm");
}

void AmpChkAns_frm::Form_Unload(int& cancel) {
    (void)cancel;
    AmpChkEnd();
}

}  // namespace twr::monitor
