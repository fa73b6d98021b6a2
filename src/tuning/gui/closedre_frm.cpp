#include "tuning/gui/closedre_frm.h"

#include <algorithm>
#include <cstdlib>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/closed_loop_reading.h"
#include "tuning/closed_loop_rules.h"
#include "tuning/closed_loop_selection.h"
#include "tuning/gui/closed_loop_window_common.h"

namespace twr::tuning {

namespace {

constexpr int kClosedreTextCount = 100;
constexpr int kClosedreCellWidth = 3150, kClosedreCaptionWidth = 2050, kClosedreBoxWidth = 940;
constexpr int kClosedreBoxTop = 1560, kClosedreRowHeight = 420;
constexpr int kClosedreMonitorTop = kClosedreBoxTop + 4 * kClosedreRowHeight + 240;
constexpr int kMonitorRow = 480;
constexpr std::int16_t kClosedreHostMenuKinds[3] = {8, 9, 10};

void ClosedreLamp(forms::Label& lamp, bool on) { lamp.SetBackColor(on ? forms::vbRed : forms::vbWhite); }

}  // namespace

void BringToFront(forms::Form& dialog) {
    // The press on the button may activate this window only after the click opened the dialog:
    // the dialog comes to the front once the click is done.
    QWidget* top = dialog.Window() ? dialog.Window()->window() : nullptr;
    if (!top) return;
    QPointer<QWidget> guard(top);
    QTimer::singleShot(0, top, [guard] {
        if (!guard || !guard->isVisible()) return;
        guard->raise();
        guard->activateWindow();
    });
}

closedre_frm::closedre_frm()
    : forms::Form("closedre_frm", forms::FormKind::MdiChild), texts(static_cast<std::size_t>(kClosedreTextCount + 1)) {
    using namespace forms;
    // The block diagram: its four titles, the summing points, the gear block and the command line.
    for (int k = 0; k < 4; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(120 + k * 2360, 120, 2240, 255);
    }
    for (int k = 0; k < 3; ++k) {
        Label5[k] = std::make_unique<Label>(*this, "Label5", k);
        Label5[k]->Move(120 + k * 2360 + (k == 2 ? 2360 : 0), 480, 300, 255);
    }
    Shape1 = std::make_unique<ShapeControl>(*this, "Shape1", 0);
    Shape1->Move(600, 480, 500, 255);
    Line2 = std::make_unique<LineShape>(*this, "Line2", 0);
    Line2->SetPoints(1200, 600, 2400, 600);
    Line3 = std::make_unique<LineShape>(*this, "Line3", 0);
    Line3->SetPoints(440, 600, 580, 600);
    Line5 = std::make_unique<LineShape>(*this, "Line5");
    Line5->SetPoints(2000, 840, 9300, 840);
    // The load-side encoder's lamp pair with its texts.
    Label9 = std::make_unique<Label>(*this, "Label9");
    Label9->Move(120, 1020, 2600, 255);
    for (int k = 0; k < 2; ++k) {
        Label13[k] = std::make_unique<Label>(*this, "Label13", k);
        Label13[k]->SetBorderStyle(1);
        Label13[k]->SetBackColor(vbWhite);
        Label13[k]->Move(2800 + k * 1800, 1020, 255, 255);
        Label15[k] = std::make_unique<Label>(*this, "Label15", k);
        Label15[k]->Move(3120 + k * 1800, 1020, 1400, 255);
    }
    // The parameter boxes: four rows of three, each after its caption.
    for (int k = 0; k < 5; ++k) Label6[k] = std::make_unique<Label>(*this, "Label6", k);
    for (int k = 0; k < 2; ++k) Label14[k] = std::make_unique<Label>(*this, "Label14", k);
    for (int k = 0; k < 3; ++k) Label12[k] = std::make_unique<Label>(*this, "Label12", k);
    Label10 = std::make_unique<Label>(*this, "Label10");
    Label7 = std::make_unique<Label>(*this, "Label7");
    Label* captionOf[12] = {Label14[0].get(), Label14[1].get(), Label6[1].get(),  Label6[2].get(),
                            Label6[0].get(),  Label6[3].get(),  Label6[4].get(),  Label10.get(),
                            Label7.get(),     Label12[0].get(), Label12[1].get(), Label12[2].get()};
    for (int b = 0; b < 12; ++b) {
        Text1[b] = std::make_unique<TextBox>(*this, "Text1", b);
        const int row = b / 3, col = b % 3;
        const int left = 120 + col * kClosedreCellWidth, top = kClosedreBoxTop + row * kClosedreRowHeight;
        captionOf[b]->Move(left, top + 30, kClosedreCaptionWidth - 60, 255);
        Text1[b]->Move(left + kClosedreCaptionWidth, top, kClosedreBoxWidth, 300);
        Text1[b]->KeyPress = [this, b](int& key) {
            if (key == 13) {
                bool cancel = false;
                Text1_Validate(b, cancel);
            }
        };
        Text1[b]->Validate = [this, b](bool& cancel) { Text1_Validate(b, cancel); };
    }
    // The names of the scale and of the option the selection word gives, right of the rows.
    Text1[12] = std::make_unique<TextBox>(*this, "Text1", 12);
    Text1[12]->Move(120 + 3 * kClosedreCellWidth - 60, kClosedreBoxTop + kClosedreRowHeight, 1500, 300);
    Text1[13] = std::make_unique<TextBox>(*this, "Text1", 13);
    Text1[13]->Move(120 + 3 * kClosedreCellWidth - 60, kClosedreBoxTop + 2 * kClosedreRowHeight, 1500, 300);
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(120 + 3 * kClosedreCellWidth - 60, kClosedreBoxTop, 1500, 300);
    Command2->Click = [this] { Command2_Click(); };
    Command6 = std::make_unique<CommandButton>(*this, "Command6");
    Command6->Move(120 + 3 * kClosedreCellWidth - 60, kClosedreBoxTop + 3 * kClosedreRowHeight, 375, 300);
    Command6->Click = [this] { Command6_Click(); };
    // The monitor items: the three status items, then the diagnosis items in their frame.
    Frame2 = std::make_unique<Frame>(*this, "Frame2");
    Frame2->Move(60, kClosedreMonitorTop + 3 * kMonitorRow, 7260, 3 * kMonitorRow + 420);
    Label11[0] = std::make_unique<Label>(*this, "Label11", 0, Frame2->Container());
    Label11[0]->Move(60, 60, 4000, 255);
    for (int i = 0; i < 6; ++i) {
        QWidget* in = i < 3 ? nullptr : Frame2->Container();
        const int top = i < 3 ? kClosedreMonitorTop + i * kMonitorRow : 360 + (i - 3) * kMonitorRow;
        const int left = i < 3 ? 120 : 60;
        Label2[i] = std::make_unique<Label>(*this, "Label2", i, in);
        Label2[i]->Move(left, top, 3600, 450);
        Label3[i] = std::make_unique<Label>(*this, "Label3", i, in);
        Label3[i]->Move(left + 3720, top, 1800, 300);
        Label3[i]->SetAlignment(1);
        Label3[i]->SetBorderStyle(1);
        Label4[i] = std::make_unique<Label>(*this, "Label4", i, in);
        Label4[i]->Move(left + 5640, top, 1300, 300);
    }
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(7200, kClosedreMonitorTop + 2 * k * kMonitorRow, 1000, 300);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    const int buttonTop = kClosedreMonitorTop + 6 * kMonitorRow + 600;
    const int lefts[6] = {120, 1500, 3300, 4680, 6060, 8400};
    for (int k = 0; k < 2; ++k) {
        Command3[k] = std::make_unique<CommandButton>(*this, "Command3", k);
        Command3[k]->Move(lefts[k], buttonTop, 1250, 375);
        Command3[k]->Click = [this, k] { Command3_Click(k); };
    }
    for (int k = 0; k < 3; ++k) {
        Command4[k] = std::make_unique<CommandButton>(*this, "Command4", k);
        Command4[k]->Move(k < 2 ? lefts[k + 2] : lefts[5], buttonTop, k < 2 ? 1250 : 1100, 375);
        Command4[k]->Click = [this, k] { Command4_Click(k); };
    }
    Label8[0] = std::make_unique<Label>(*this, "Label8", 0);
    Label8[0]->SetBorderStyle(1);
    Label8[0]->SetBackColor(vbWhite);
    Label8[0]->Move(2850, buttonTop + 60, 255, 255);
    Command5 = std::make_unique<CommandButton>(*this, "Command5");
    Command5->Move(lefts[4], buttonTop, 2200, 375);
    Command5->Click = [this] { Command5_Click(); };
    Command4[2]->Move(lefts[4] + 2300, buttonTop, 1100, 375);
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 11640, buttonTop + 375 + 600);
}

closedre_frm::~closedre_frm() = default;

bool closedre_frm::Checked(LONG code) {
    if (code == -1 || code == 0) return true;
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0) != 0;
}

void closedre_frm::LoseLink() {
    app::CommLost = true;
    StopPolling();
    Unload();
}

void closedre_frm::StopPolling() {
    if (Label8[0]) ClosedreLamp(*Label8[0], false);
    Timer1->SetInterval(0);
    Timer1->SetEnabled(false);
}

void closedre_frm::StartPolling() {
    ClosedreLamp(*Label8[0], true);
    Timer1->SetInterval(100);
    Timer1->SetEnabled(true);
}

std::string closedre_frm::ParamName(const ClosedLoopParamRecord& p) const {
    return ClosedLoopGroupName(p.group) + vb::Format(std::atof(p.number.c_str()), "00");
}

void closedre_frm::Form_Load() {
    try {
        LoadFailed = Activated = Closing = false;
        counted_ = inStep_ = false;
        app::CommLost = false;
        app::ApplyFormLook(*this, -1);
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "D801") == 0) {
            LoadFailed = true;
            return;
        }
        auto t = [this](int n) { return texts[static_cast<std::size_t>(n)]; };
        SetCaption(t(1));
        for (int k = 0; k < 4; ++k) Label1[k]->SetCaption(t(2 + k));
        Label5[0]->SetCaption(t(6));
        Label5[1]->SetCaption(t(6));
        Label5[2]->SetCaption(t(7));
        for (int k = 0; k < 5; ++k) Label6[k]->SetCaption(t(8 + k));
        Label10->SetCaption(t(13));
        Label7->SetCaption(t(14));
        for (int k = 0; k < 2; ++k) {
            Command1[k]->SetCaption(t(24));
            Command3[k]->SetCaption(t(17 + k));
            Command4[k]->SetCaption(t(19 + k));
            Label14[k]->SetCaption(t(15 + k));
            Label15[k]->SetCaption(t(31 + k));
        }
        Label9->SetCaption(t(22));
        Command2->SetCaption(t(21));
        Label11[0]->SetCaption(t(23));
        for (int k = 0; k < 3; ++k) Label12[k]->SetCaption(t(25 + k));
        Command5->SetCaption(t(28));
        Command6->SetCaption("+");
        for (int b : {12, 13}) {
            Text1[static_cast<std::size_t>(b)]->SetLocked(true);
            Text1[static_cast<std::size_t>(b)]->SetBackColor(Label3[0]->BackColor());
        }
        Command4[2]->SetCaption(app::CommonButtonTexts[3]);
        Params = ReadClosedLoopParams(kReParamIndexFile, app::AmplifierType);
        // The last two records belong to the extra settings dialog.
        ParamCount = Params.size() >= 2 ? Params.size() - 2 : 0;
        Symbols.assign(ParamCount, {});
        for (std::size_t k = 0; k < ParamCount; ++k) {
            std::string name, unit, range, initial;
            params::LookupParameterDefinition(ClosedLoopGroupText(Params[k].group), Params[k].number, Symbols[k][0],
                                              Symbols[k][1], name, unit, range, initial);
        }
        auto abbreviation = [&](std::size_t row) {
            std::string a = row < Symbols.size() ? Symbols[row][1] : std::string();
            a.erase(std::remove(a.begin(), a.end(), '*'), a.end());
            return a;
        };
        Label14[0]->SetCaption(abbreviation(0));
        Label14[1]->SetCaption(abbreviation(1));
        Label6[1]->SetCaption(abbreviation(2));
        Label6[2]->SetCaption(abbreviation(3));
        Items = ReadClosedLoopMonitors(kReMonitorIndexFile, app::AmplifierType);
        if (Items.size() > Label2.size()) Items.resize(Label2.size());
        std::vector<int> status;
        for (int i = 0; i < 3 && i < static_cast<int>(Items.size()); ++i) status.push_back(i);
        if (!ResolveClosedLoopItems(Items, status)) {
            LoadFailed = true;
            return;
        }
        for (std::size_t i = 0; i < Label2.size(); ++i) {
            const bool used = i < Items.size();
            std::string name = used ? Items[i].name : std::string();
            for (std::size_t at; (at = name.find("<&CR>")) != std::string::npos;) name.replace(at, 5, "\r\n");
            Label2[i]->SetCaption(name);
            Label4[i]->SetCaption(used ? Items[i].unit : std::string());
            Label3[i]->SetVisible(used);
        }
        ClosedreLamp(*Label8[0], false);
        Scales = ReadFctPulseChoices();
        if (app::AmplifierType == 21 && app::AmplifierSubKind == 2) {
            // The unit takes its command from the controller: no gear block (its two parameters
            // are still read and written).
            for (forms::Control* c : std::initializer_list<forms::Control*>{
                     Shape1.get(), Text1[0].get(), Text1[1].get(), Label14[0].get(), Label14[1].get(), Label5[0].get(),
                     Label6[0].get(), Line2.get(), Line3.get()})
                c->SetVisible(false);
            Line5->SetPoints(2520, Line5->Y1(), Line5->X2(), Line5->Y2());
        }
        if (app::HostStartMode == 1) {
            for (std::int16_t kind : kClosedreHostMenuKinds) {
                std::int16_t previous = 0;
                app::ShellSetMainMenuEnabled(kind, 0, previous);
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
    }
}

void closedre_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated || inStep_) return;
    if (app::CommLost) {
        Unload();
        return;
    }
    inStep_ = true;
    auto finish = [this](bool unload) {
        inStep_ = false;
        forms::SetMousePointer(forms::vbDefault);
        if (unload && IsLoaded() && !IsUnloading()) Unload();
    };
    try {
        if (app::IsOnline) {
            forms::SetMousePointer(forms::vbHourglass);
            LONG size = 0;
            if (!Checked(comm::device::Monitor_GetMonitorDataSize(comm::CurrentComm.Get(), size))) {
                finish(true);
                return;
            }
            MonitorSize = size;
            getmoni();
            forms::DoEvents();
            if (Closing || !IsLoaded()) {
                finish(true);
                return;
            }
            Allpararead();
            forms::DoEvents();
            if (Closing || !IsLoaded()) {
                finish(true);
                return;
            }
            StartPolling();
            if (app::HostStartMode == 1 && !counted_) {
                ++app::HostEditWindowCount;
                counted_ = true;
            }
            Activated = true;
        } else {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            Activated = true;
            DspDmyCls();
        }
        finish(false);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        finish(true);
    }
}

void closedre_frm::SetSelectionButtons(bool enabled) {
    Command2->SetEnabled(enabled);
    Command6->SetEnabled(enabled);
}

void closedre_frm::ShowValue(std::size_t k, const std::string& value) {
    std::string shown = value;
    app::ToLocaleDecimal(shown);
    forms::TextBox& t = *Text1[k];
    t.SetText(shown);
    t.SetEnabled(true);
    const bool selection = text::Trim(Params[k].controlIndex) == "4";
    if (selection) SetSelectionButtons(true);
    std::string check = t.Text();
    if (ChkParaRange(static_cast<std::int16_t>(k), check, 0) != 0) ShowUnreadable(k);
}

void closedre_frm::ShowUnreadable(std::size_t k) {
    Text1[k]->SetText("----");
    Text1[k]->SetEnabled(false);
    if (text::Trim(Params[k].controlIndex) == "4") SetSelectionButtons(false);
}

void closedre_frm::ShowScale() {
    const std::string word = Text1[4]->Text();
    const auto d = WordDigit(word, 2);
    const auto v = d ? HexDigitValue(*d) : std::nullopt;
    double number = 0;
    if (v && vb::TryParseNumber(text::Trim(word), number)) {
        Set1Kaiten(*v);
        Text1[12]->SetEnabled(true);
    } else {
        Text1[12]->SetText("----");
        Text1[12]->SetEnabled(false);
    }
}

void closedre_frm::Allpararead() {
    try {
        if (comm::CheckParameterBlockSetting(1, 0) != 1) return;
        forms::SetMousePointer(forms::vbHourglass);
        const std::size_t n = std::min<std::size_t>(ParamCount, 12);
        if (!ReadClosedLoopParams(
                Params, n, &Checked, [this](std::size_t k, const std::string& value) { ShowValue(k, value); },
                [this](std::size_t k) { ShowUnreadable(k); })) {
            DspDmyCls();
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        Command6->SetCaption(PolarityCaption(Text1[11]->Text(), Command6->Caption()));
        ShowScale();
        if (text::Trim(Text1[4]->Text()) != "----")
            DspLIT1();
        else
            Text1[13]->SetText("----");
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void closedre_frm::Allparawrite2() {
    try {
        forms::SetMousePointer(forms::vbHourglass);
        const std::string servo = params::GetServoOnState(1);
        if (servo.empty()) {
            DspDmyCls();
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        if ((std::atoi(servo.c_str()) & 1) != 0 &&
            app::ShowMessage("0199", "", app::kStyleOkCancelExclamation, 0) == 2) {
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        if (comm::CheckParameterBlockSetting(2, 0) != 1) {
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        struct Queued {
            std::size_t entry;
            std::string value;
        };
        std::vector<Queued> queue;
        std::string unreadable;
        bool typeZeroReported = false;
        for (std::size_t k = 0; k < std::min<std::size_t>(ParamCount, 12); ++k) {
            const ClosedLoopParamRecord& p = Params[k];
            if (p.writeFlag != "0") continue;
            std::string value = text::Trim(Text1[k]->Text());
            if (value == "----" || value.empty()) {
                forms::SetMousePointer(forms::vbDefault);
                app::ShowMessage("0333", "", app::kStyleExclamation, 0);
                return;
            }
            LONG valueType = 0;
            std::string current;
            const LONG r = comm::ReadParameter(ClosedLoopGroupText(p.group), text::Trim(p.number), valueType, current);
            if (ClosedLoopReadSucceeded(r, valueType)) {
                // The amplifier takes values with "."; the box shows the locale's separator.
                app::ToPointDecimal(value);
                queue.push_back({k, value});
                continue;
            }
            if (r != 0) {
                const bool quiet = valueType == 0 && typeZeroReported;
                if (valueType == 0) typeZeroReported = true;
                if (!quiet && !Checked(r)) {
                    DspDmyCls();
                    forms::SetMousePointer(forms::vbDefault);
                    return;
                }
            }
            unreadable += ParamName(p) + "\r\n";
        }
        std::string differing;
        std::vector<std::string> groups;
        for (const Queued& q : queue) groups.push_back(text::Trim(Params[q.entry].group));
        for (const GroupRun& run : EqualGroupRuns(groups)) {
            std::vector<std::string> numbers, values;
            for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                numbers.push_back(text::Trim(Params[queue[i].entry].number));
                values.push_back(queue[i].value);
            }
            std::vector<std::int16_t> changedIndexes;
            std::vector<std::string> changedNames, readBack;
            std::int16_t notVerified = -1;
            const LONG r = comm::WriteParameterChecked(changedIndexes, changedNames, readBack,
                                                       ClosedLoopGroupText(Params[queue[run.first].entry].group),
                                                       numbers, values, static_cast<LONG>(run.count), 0, notVerified);
            // A failed write has been reported by the write itself; it takes the link down.
            if (r < 0 && r != -1 && !app::IsOnline) {
                DspDmyCls();
                forms::SetMousePointer(forms::vbDefault);
                return;
            }
            for (std::size_t i = 0; i < changedNames.size(); ++i) {
                if (changedNames[i].empty()) continue;
                const std::size_t at = static_cast<std::size_t>(changedIndexes[i]);
                if (at >= run.count) continue;
                differing += ParamName(Params[queue[run.first + at].entry]) + "\r\n";
            }
        }
        forms::SetMousePointer(forms::vbDefault);
        if (!unreadable.empty()) app::ShowMessage("0029", unreadable, app::kStyleExclamation, 0);
        if (!differing.empty()) app::ShowMessage("0019", "\r\n" + differing, app::kStyleExclamation, 0);
        if (!queue.empty()) app::ShowMessage("0021", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void closedre_frm::getmoni() {
    try {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG r = comm::device::Monitor_Read(c, 0, 0, MonitorSize);
        if (comm::device::IsFailure(r) && !Checked(r)) {
            LoseLink();
            return;
        }
        for (std::size_t i = 0; i < Items.size(); ++i) {
            std::string value;
            const std::int32_t number = Items[i].itemNumber;
            if (i < 3)
                r = comm::device::Monitor_GetMonitorData(c, number - 1, value);
            else
                r = comm::device::Diagnosis_GetData(c, number, value);
            if (!Checked(r)) {
                LoseLink();
                return;
            }
            if (Closing) {
                Command4_Click(2);
                return;
            }
            Label3[i]->SetCaption(LocaleValueText(value));
        }
        bool flag = false;
        r = comm::device::Diagnosis_GetFullClosedData(c, 3, flag);
        if (!Checked(r)) {
            LoseLink();
            return;
        }
        if (Closing) {
            Command4_Click(2);
            return;
        }
        ClosedreLamp(*Label13[0], flag);
        ClosedreLamp(*Label13[1], !flag);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void closedre_frm::MoniClear(int labelIndex, int itemIndex) {
    try {
        std::string value;
        switch (ClearClosedLoopItem(Items, itemIndex, *Timer1, &Checked, value)) {
        case ClosedLoopItemClear::Unload: Unload(); break;
        case ClosedLoopItemClear::LinkLost: LoseLink(); break;
        case ClosedLoopItemClear::Show:
            Label3[static_cast<std::size_t>(labelIndex)]->SetCaption(LocaleValueText(value));
            break;
        case ClosedLoopItemClear::Nothing: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

std::int16_t closedre_frm::ChkParaRange(std::int16_t entry, std::string& value, std::int16_t message) {
    if (entry < 0 || static_cast<std::size_t>(entry) >= Params.size()) return -1;
    const ClosedLoopParamRecord& p = Params[static_cast<std::size_t>(entry)];
    std::string minimum, maximum, initial;
    std::int16_t kind = 0;
    params::ReadParameterDefinition(ClosedLoopGroupText(p.group), p.number, minimum, maximum, initial, kind);
    bool accepted = false;
    if (kind == kRangeDecimal) {
        // Numeric without "E", not empty, within the bounds.
        double v = 0;
        accepted = !value.empty() && text::UCase(value).find('E') == std::string::npos &&
                   vb::TryParseNumber(value, v) && vb::Val(minimum) <= v && v <= vb::Val(maximum);
    } else {
        accepted = ClosedLoopValueInRange(value, minimum, maximum, kRangeHex);
    }
    if (accepted) return 0;
    if (message == -1)
        app::ShowMessage("9300", ParamName(p) + " : ( " + minimum + " - " + maximum + " )", app::kStyleOk, 0);
    return -1;
}

void closedre_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    auto refuse = [&] {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
    };
    std::string value = text::Trim(box.Text());
    if (value == "----") return;
    // The locale's decimal separator: the form "." takes in this locale.
    const std::string localeSymbol = text::LocaleDecimalSymbol();
    if (value.find(localeSymbol) != std::string::npos) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        refuse();
        return;
    }
    if (index == 4 && value.size() < 4) value.insert(0, 4 - value.size(), '0');
    for (std::size_t k = 0; k < ParamCount; ++k) {
        if (std::atoi(Params[k].controlIndex.c_str()) != index || text::Trim(Params[k].controlIndex).empty()) continue;
        if (ChkParaRange(static_cast<std::int16_t>(k), value, -1) != 0) {
            refuse();
            return;
        }
        break;
    }
    if (box.Text() != value) box.SetText(value);
    Command6->SetCaption(PolarityCaption(Text1[11]->Text(), Command6->Caption()));
}

void closedre_frm::DspDmyCls() {
    for (auto& b : Command1) b->SetEnabled(false);
    for (auto& b : Command3) b->SetEnabled(false);
    Command4[0]->SetEnabled(false);
    Command4[1]->SetEnabled(false);
    for (auto& l : Label13) ClosedreLamp(*l, false);
    for (std::size_t k = 0; k < 12; ++k) {
        if (k < Label3.size()) Label3[k]->SetCaption("----");
        if (k < ParamCount) {
            const ClosedLoopParamRecord& p = Params[k];
            std::string minimum, maximum, initial;
            std::int16_t kind = 0;
            if (params::ReadParameterDefinition(ClosedLoopGroupText(p.group), p.number, minimum, maximum, initial,
                                                kind) == -1)
                Text1[k]->SetText(initial);
        }
        Text1[k]->SetEnabled(false);
    }
    const auto d = WordDigit(Text1[4]->Text(), 2);
    const auto v = d ? HexDigitValue(*d) : std::nullopt;
    Set1Kaiten(v.value_or(-1));
    Text1[12]->SetEnabled(false);
    Command6->SetCaption(PolarityCaption(Text1[11]->Text(), Command6->Caption()));
    DspLIT1();
    Text1[13]->SetEnabled(false);
    if (IsLoaded() && Window()) Window()->setFocus();
}

void closedre_frm::Set1Kaiten(int scaleEntry) {
    // A digit without a table entry shows "----".
    if (scaleEntry < 0 || static_cast<std::size_t>(scaleEntry) >= Scales.size()) {
        Text1[12]->SetText("----");
        return;
    }
    Text1[12]->SetText(text::Trim(Scales[static_cast<std::size_t>(scaleEntry)].name));
}

void closedre_frm::DspLIT1() {
    const auto d = WordDigit(Text1[4]->Text(), 4);
    if (!d) return;
    if (*d == '0')
        Text1[13]->SetText(texts[29]);
    else if (*d == '1')
        Text1[13]->SetText(texts[30]);
    else if (*d == '2' || *d == '3')
        Text1[13]->SetText("----");
}

void closedre_frm::Command1_Click(int index) { MoniClear(index == 0 ? 0 : 2, index == 0 ? 0 : 2); }

void closedre_frm::ShowDialog(const char* name, int modal) {
    try {
        forms::Form* w = forms::FormInstance(name);
        if (!w) {
            app::ShowMessage("9900", name, app::kStyleExclamation, 0);
            return;
        }
        forms::ShowForm(name, modal);
        if (modal == forms::vbModeless && w->IsLoaded()) {
            w->Activate();
            BringToFront(*w);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void closedre_frm::Command2_Click() { ShowDialog("closdselectre_frm", forms::vbModeless); }
void closedre_frm::Command6_Click() { ShowDialog("closdselectre_frm", forms::vbModeless); }

void closedre_frm::Command3_Click(int index) {
    if (index == 0) {
        app::CommLost = false;
        StartPolling();
    } else {
        StopPolling();
    }
}

void closedre_frm::Command4_Click(int index) {
    if (index == 0) {
        Allpararead();
        return;
    }
    if (index == 1) {
        if (app::ShowMessage("9301", "", app::kStyleOkCancelExclamation, 0) == 2) return;
        StopPolling();
        forms::DoEvents();
        if (!IsLoaded()) return;
        Allparawrite2();
        return;
    }
    Closing = true;
    // A step in progress sees the flag and closes the window when it is done.
    if (inStep_) return;
    Unload();
}

void closedre_frm::Command5_Click() {
    StopPolling();
    ShowDialog("closedreinf_frm", forms::vbModal);
}

void closedre_frm::Timer1_Timer() {
    if (inStep_) return;  // the timer never runs inside a step of its own
    if (app::CommLost) {
        StopPolling();
        Unload();
        return;
    }
    inStep_ = true;
    getmoni();
    inStep_ = false;
    if (Closing && IsLoaded() && !IsUnloading()) Unload();
}

void closedre_frm::Form_Unload(int& cancel) {
    (void)cancel;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
    Closing = true;
    if (app::HostStartMode == 1) {
        for (std::int16_t kind : kClosedreHostMenuKinds) {
            std::int16_t previous = 0;
            app::ShellSetMainMenuEnabled(kind, -1, previous);
        }
        if (counted_ && app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        counted_ = false;
    }
    for (const char* name : {"closdselectre_frm", "closedreinf_frm"})
        if (forms::Form* dialog = forms::FindLoadedForm(name)) dialog->Unload();
}

}  // namespace twr::tuning
