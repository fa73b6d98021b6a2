/*
 * Brings the program's shared state, the simulated amplifier and a graph window into a known
 * condition for each test, and undoes it afterwards. SetUp works through the chosen options in a
 * fixed order, because later loads use the language and type set earlier. A test then opens the
 * window, picks a recording or has Record put one into its graph, and reads the amplifier's call
 * log or the window's layout. Device calls go through the current connection, so a link must be
 * open first. Most helpers report through test assertions; those in void helpers end just that
 * helper, not the test calling it.
 */
#include "graph_window_fixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "graph/graph_file.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/monitor_setup.h"
#include "platform/forms/controls.h"
#include "support/form_layout.h"

namespace twr::graph {

void ChooseRecording(graph2_frm& w, const RecordingChoice& choice) {
    // The flags are only ever set here: with `applied` false they keep the window's own values.
    if (choice.applied) {
        w.m_bAnaOK = true;
        w.m_bWaveOK = true;
        w.m_bTrigOK = true;
    }
    w.CmbXDiv[0]->SetText("10");
    // The USB list is emptied when not wanted, so a choice made earlier doesn't remain.
    w.CmbXDivUsb->SetText(choice.usbDivision ? "10" : "");
    clsGraph2& g = *w.m_clsGraph2;
    g.SetTimeDev(10);
    g.SetNumChMode(0);
    g.SetSeiteiNo(-1);
    g.SetOverSNo(-1);
    g.SetAChSel(0, 0);
    g.SetAChSel(1, choice.ch2);
    g.SetAChSel(2, -1);
    g.SetTrigSrc(choice.trigSrc);
    w.m_sWaveCmd = choice.waveCmd;
    w.m_sTrigCmd = choice.trigCmd;
    w.m_sTrigLevCmd = choice.trigLevCmd;
}

void RecordOnAxes(graph2_frm& w, const RecordedAxis& ch1, const RecordedAxis& ch2,
                  std::array<std::int16_t, 4> trigger) {
    // The table holds groups of three, one entry per channel: number, place, type, signal. CH2 (c
    // = 1) fills entries 1, 4, 7 and 10; entries 2, 5, 8 and 11 of CH3 stay at -1.
    AnaChAxis.fill(-1);
    for (std::size_t c = 0; c < 2; ++c) {
        const RecordedAxis& a = c == 0 ? ch1 : ch2;
        AnaChAxis[c] = a.axis;
        AnaChAxis[c + 3] = a.position;
        AnaChAxis[c + 6] = a.type;
        AnaChAxis[c + 9] = a.signal;
    }
    DigChAxis.fill(-1);
    TrigAxis = trigger;
    // The window's current settings slot must agree with the tables above, so its axis texts are
    // written from the same numbers.
    GraphSetRecord& r = AxGraphSet.At(w.m_iSetNo);
    r.aChAxis = {std::to_string(ch1.axis), std::to_string(ch2.axis), "-1"};
    r.dChAxis = {"-1", "-1", "-1", "-1"};
    r.dChSel = {-1, -1, -1, -1};
}

std::string CallLogText(svcomm::ISvSimControl& control) {
    // The caller owns the returned string and frees it after the conversion. SysFreeString accepts
    // null, so a failed call needs no branch there.
    BSTR log = nullptr;
    EXPECT_EQ(control.GetCallLog(&log), S_OK);
    std::string text = com::BstrToUtf8(log);
    SysFreeString(log);
    return text;
}

std::vector<std::string> CallLogLines(svcomm::ISvSimControl& control) {
    std::istringstream in(CallLogText(control));
    std::vector<std::string> lines;
    // An empty log gives an empty list, and a line break at the end adds no extra line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void GraphWindowFixture::SetUp() {
    WindowFixture::SetUp();
    // Answers are queued before the loading steps, so a message box during set-up already finds
    // one.
    for (int i = 0; i < options_.okAnswers; ++i) Answer(1);
    if (options_.linkOpened) OpenSimulatedLink();
    if (options_.callLogKept) {
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    app::ResetScreenTextService();
    app::ResetSharedTables();
    app::ResetSharedParamFile();
    app::ResetModelTables();
    if (options_.windowFiles) app::ResetWindowFileOperations();
    ResetGraphState();
    if (options_.amplifierType != 0) {
        app::LanguageCode = "US";
        UseType(options_.amplifierType, options_.signalFiles);
    }
    // These loaders return -1 on success, as the device calls further down do.
    ASSERT_EQ(app::LoadMessageFileIndex(), -1);
    // Texts depend on the language and type set above, so they are loaded after UseType.
    if (options_.amplifierType != 0) {
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        InitRememberedGraphSettings();
    }
    if (options_.windowFiles) RegisterGraphWindowFiles();
    if (options_.shellInstalled) app::SetShell(&shell);
    if (options_.steppedClock) {
        app::TuningParamTable.assign(34, app::ParamListRow{});
        for (int row = 0; row < 34; ++row) {
            // Column 1 counts 1 to 15 over and over: row 0 gets 1, row 14 gets 15, row 15 gets 1
            // again and row 33 gets 4.
            app::TuningParamTable[static_cast<std::size_t>(row)][1] = std::to_string(row % 15 + 1);
            app::TuningParamTable[static_cast<std::size_t>(row)][4] = "0";
        }
        // onNow runs before the time is read, so a change it makes to clockMs shows in that same
        // reading.
        GraphMonitorClock().nowMs = [this] {
            if (onNow) onNow();
            return clockMs;
        };
        // No real time passes: a pause just adds pauseMs to the clock. The clock moves first, so
        // code run by Paused sees the new time.
        GraphMonitorClock().pause = [this] {
            clockMs += pauseMs;
            ++pauses;
            Paused();
        };
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        // The recordings compare repeated moves: manual tuning, so that no load estimate changes
        // the gains between them.
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
    }
}

void GraphWindowFixture::TearDown() {
    // The callback may refer to variables of the test body, which has ended, and closing the
    // window may still read the clock.
    onNow = nullptr;
    // The window is closed while the stations, the shell and the graph's state it was opened with
    // are still in place.
    Close();
    comm::CloseStations(probe);
    if (options_.shellInstalled) app::SetShell(nullptr);
    if (options_.windowFiles) app::ResetWindowFileOperations();
    ResetGraphState();
    if (systemUsed_) unsetenv("TWR_SVCOMM_SYSTEM");
    WindowFixture::TearDown();
}

void GraphWindowFixture::UseType(std::int16_t type, bool signalFiles) {
    // The file names carry the type number and sub-kind 0: type 20 gives CommTbl20.dat and
    // DifMap20_0.dat.
    const std::string t = std::to_string(type);
    app::AmplifierType = type;
    app::AmplifierSubKind = 0;
    app::ModelCommonFile = "CommTbl" + t + ".dat";
    if (!signalFiles) return;
    app::DifMapFile = "DifMap" + t + "_0.dat";
    app::DofMapFile = "DofMap" + t + "_0.dat";
    app::AnaInfFile = "AnaInf" + t + "_0.dat";
    app::GraphAnaFile = "GraphAna" + t + "_0.dat";
    app::GraphAnaMltFile = "GraphAnaM" + t + "_0.dat";
}

graph2_frm& GraphWindowFixture::Open() {
    Close();
    window = std::make_unique<graph2_frm>();
    window->Show();
    if (options_.setUpChecked) {
        // ASSERT can't be used in a function that returns a value, so a failed set-up is recorded
        // and the window is still returned.
        EXPECT_TRUE(window->SetupComplete());
    }
    return *window;
}

void GraphWindowFixture::Close() {
    // Unload runs just for a loaded window, but the object is dropped in either case, so a second
    // call does nothing.
    if (window && window->IsLoaded()) window->Unload();
    window.reset();
}

void GraphWindowFixture::Connect(bool usb, LONG system) {
    LONG ret = -1;
    // Both objects are closed before being opened anew. The result isn't checked, as there may
    // have been nothing open.
    comm::OnlineComm->Close(&ret);
    comm::OfflineComm->Close(&ret);
    if (usb) {
        EXPECT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        EXPECT_EQ(comm::OnlineComm->Open(system, 1, &ret), S_OK);
    } else {
        EXPECT_EQ(comm::OnlineComm->SetSimpleCom(1, 115200, 1000, &ret), S_OK);
        EXPECT_EQ(comm::OnlineComm->Open(system, 0, &ret), S_OK);
    }
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(comm::OfflineComm->Open(system, 2, &ret), S_OK);
    // The selection comes after both objects are open on the new system.
    comm::SelectCurrentConnection();
    app::MonitorExMode = usb ? 1 : 0;
}

void GraphWindowFixture::UseSystem(const std::string& json) {
    const std::filesystem::path file = tempDir / "system.json";
    // The temporary stream is closed at the end of this statement, so the description is complete
    // on disk before ResetAmplifier starts from it.
    std::ofstream(file) << json;
    setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
    // Noted before the assertion, so the tear-down removes the variable even if the reset fails.
    systemUsed_ = true;
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
}

void GraphWindowFixture::Record(graph2_frm& w) {
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    namespace d = comm::device;
    // Groups 1 and 2 have four slots, group 3 has three. All get 255 first and the used ones are
    // then set, so nothing from an earlier recording stays selected.
    for (LONG g = 1; g <= 3; ++g)
        for (LONG s = 0; s < (g == 3 ? 3 : 4); ++s) ASSERT_EQ(d::Monitor_SetData(c, g, s, 255), -1);
    for (LONG s = 0; s < 3; ++s) ASSERT_EQ(d::Monitor_SetData(c, 3, s, s), -1);
    ASSERT_EQ(d::Monitor_SetData(c, 1, 0, 0), -1);
    ASSERT_EQ(d::Monitor_SetAnalogTrigger(c, -1, 0, false, 104, ""), -1);
    // The same 500 ms is used below to work out the sample times; the two must change together.
    ASSERT_EQ(d::Monitor_SetTime(c, 500), -1);
    // Stepped time: each call to the amplifier moves its clock on by 1 ms.
    ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(recordedMove[0], recordedMove[1], recordedMove[2], recordedMove[3]), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(d::Monitor_Start(c), -1);
    LONG state = -1;
    // Asking for the state is what moves the stepped clock, so this loop itself drives the
    // recording to its end. The limit keeps a recording that never finishes from hanging the test.
    for (int i = 0; i < 200000 && state != 0; ++i) ASSERT_EQ(d::Monitor_GetState(c, state), -1);
    ASSERT_EQ(state, 0);
    clsGraph2& g = *w.m_clsGraph2;
    const std::int32_t count = 1024;
    g.SetNumChMode(1);
    g.SetBuffSize(count);
    for (LONG n = 0; n < count; ++n) {
        // Samples are fetched in blocks of 20 just before they are needed. 1024 is 51 blocks and 4
        // over, so the last read, at 1020, asks for 4.
        if (n % 20 == 0) {
            ASSERT_EQ(d::Monitor_Read(c, 1, n, std::min<LONG>(20, count - n)), -1);
        }
        bool dig[4] = {};
        LONG raw[3] = {};
        ASSERT_EQ(d::Monitor_GetData2(c, n, dig[0], dig[1], dig[2], dig[3], raw[0], raw[1], raw[2]), -1);
        // Sample n lies at 500 * n / 1024 ms: sample 512 at 250 ms, the last one just short of
        // 500.
        g.SetTimeSum(n, 500.0 * n / count);
        for (int k = 0; k < 3; ++k) g.SetACh(k, n, raw[k] / 4.0);
        for (int k = 0; k < 4; ++k) g.SetDCh(k, n, dig[k] ? 1 : 0);
    }
    for (int k = 0; k < 3; ++k) g.SetAChSel(k, static_cast<std::int16_t>(k));
    for (int k = 0; k < 4; ++k) g.SetDChSel(k, k == 0 ? 0 : -1);
    g.SetTrigSrc(1000);
    g.SetTrigUp(true);
    g.SetAOffset(1, 12);
    g.SetGraphDataOK(true);
    w.LblCh[0]->SetCaption("Motor speed\r\n[r/min]");
    w.LblCh[1]->SetCaption("Torque");
    w.LblCh[2]->SetCaption("Droop");
    w.LblDigital[0]->SetCaption("SON");
    w.lblTrig[0]->SetCaption("SON");
    w.txtHardName->SetText("Press 4");
    for (int k = 0; k < 3; ++k) {
        w.LblChScl[k]->SetCaption(k == 0 ? "r/min/Div" : "%/Div");
        // Emptied first, so a second recording in the same window doesn't double the entries.
        w.CmbYDiv[k]->Clear();
        for (const char* item : {"200", "500", "1000"}) w.CmbYDiv[k]->AddItem(item);
        w.CmbYDiv[k]->SetText("1000");
        w.CmbYDiv[k]->SetEnabled(true);
    }
    w.m_sMotorTypeName = "HM-100";
    // Added last, when the samples, channel choice and captions are in place.
    g.Add_HistData();
}

void GraphWindowFixture::TrMode(int index) {
    forms::ComboBox& box = *window->CmbTrMode;
    while (box.ListCount() < 3) box.AddItem("mode " + std::to_string(box.ListCount()));
    box.SetListIndex(index);
}

void GraphWindowFixture::AnswerOkFromNow(int okAnswers) {
    // Drops the answers left over from SetUp; otherwise they would be used up before the new ones.
    ui.Clear();
    for (int i = 0; i < okAnswers; ++i) Answer(1);
    ClearLog();
}

void GraphWindowFixture::ClearLog() {
    // Keeping is switched on here too, so this works for a class that didn't ask for the log in
    // its options.
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
}

double GraphWindowFixture::MarkOffsetFromSample(graph2_frm& w, std::int32_t sample) {
    if (!w.lblTriggrPos->Visible()) return 1e9;
    QWidget* mark = w.lblTriggrPos->Widget();
    QWidget* graph = w.PicGraphBox->Widget();
    // Taken through screen coordinates, because the mark and the graph need not share a parent.
    const double centre = graph->mapFromGlobal(mark->mapToGlobal(QPoint(0, 0))).x() + mark->width() / 2.0;
    const clsGraph2& g = *w.m_clsGraph2;
    // Pixels per millisecond over ten divisions: a graph 500 pixels wide at 50 ms a division gives
    // 1.
    const double ratio =
        static_cast<GraphWindowView&>(w).PicGraph().ScaleWidth() / (static_cast<double>(g.TimeDev()) * 10);
    // The graph's shift counts in divisions. With the figures above, a shift of 2 gives -100
    // pixels, so a sample at 250 ms is drawn at 150. A positive result means the mark lies to the
    // right of the sample.
    const double offset = -static_cast<double>(g.GrapgXPos()) * g.TimeDev() * ratio;
    return centre - (g.Samples().timeSum[static_cast<std::size_t>(sample)] * ratio + offset);
}

void GraphWindowFixture::Move() {
    // Ten times the distance of recordedMove's default, with the same speed, acceleration and
    // dwell.
    ASSERT_EQ(control->SetMoveProfile(200000, 1000, 50, 50), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
}

IDispTsSvCommunication* GraphWindowFixture::Probe(std::int16_t index) {
    EXPECT_TRUE(comm::SelectStation(index, probe, true));
    // The pointer still belongs to `probe`; callers must not release it, and should ask again
    // after choosing another station.
    return probe.current.Get();
}

LONG GraphWindowFixture::MonitorState(std::int16_t index) {
    LONG state = -1;
    EXPECT_EQ(comm::device::Monitor_GetState(Probe(index), state), -1);
    return state;
}

// Lines and shapes are left out.
std::vector<std::string> LayoutFindings(forms::Form& form) {
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        // Visibility is judged relative to the form's window, so the check also works when that
        // window itself isn't on screen.
        if (!w || !w->isVisibleTo(form.Window())) continue;
        if (dynamic_cast<forms::LineShape*>(c) || dynamic_cast<forms::ShapeControl*>(c)) continue;
        auto* label = qobject_cast<QLabel*>(w);
        // A blank label shows nothing, so overlapping or reaching out would not be seen.
        if (label && label->text().trimmed().isEmpty()) continue;
        shown.push_back(c);
        // A control's geometry is in its parent's coordinates, so it is compared with the parent's
        // own rectangle, which starts at 0, 0.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            findings.push_back(c->QualifiedName() + " reaches past its window");
        if (label) {
            if (auto face = test::FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
            const QFontMetrics fm(label->font());
            // Each line of a caption is measured by itself; the whole text in one piece would come
            // out too wide.
            for (const QString& line : label->text().split('\n'))
                if (fm.horizontalAdvance(line.trimmed()) > label->contentsRect().width())
                    findings.push_back(c->QualifiedName() + " cuts \"" + label->text().toStdString() + "\"");
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i]->Widget();
            QWidget* b = shown[j]->Widget();
            // Geometries can be compared only within one parent. Controls that merely touch at
            // their edges don't count as overlapping.
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
        }
    for (std::string& f : test::ReadabilityFindings(form)) findings.push_back(std::move(f));
    return findings;
}

}  // namespace twr::graph
