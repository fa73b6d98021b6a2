// The graph window's step of the fixture ladder (tests/README.md): the window fixture with the
// graph window's data loaded (the screen texts, the model's common table, the remembered graph
// settings) and the graph's state fresh, the window made and shown offscreen on demand and
// closed in the tear-down. What the test programs of the graph window differ in is chosen by the
// options a test class gives its base: the amplifier type, the link opened, the call log kept,
// the File menu's entries, a shell for the main window, the stepped clock of the recordings.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "comm/station_selection.h"
#include "graph/gui/graph2_frm.h"
#include "support/window_fixture.h"

namespace twr::graph {

// The main window as the graph window's tests see it: the menu states, the main menu's locks and
// commands, and the caption it is given.
class RecordingShell : public app::MainShell {
public:
    std::vector<int> menuStates;
    std::vector<std::pair<int, int>> locks;  // (code, flag) of SetMainMenuEnabled
    std::vector<std::pair<int, int>> menuCommands;
    std::string caption;
    std::vector<std::string> captions;  // every caption set, a repeat of the last one left out

    void SetMenuState(std::int16_t code, std::int16_t) override { menuStates.push_back(code); }
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override {
        caption = text;
        if (captions.empty() || captions.back() != text) captions.push_back(text);
    }
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t&) override {
        locks.emplace_back(code, flag);
    }
    void RunMenuCommand(int column, int row) override { menuCommands.emplace_back(column, row); }
};

// What a graph window test class needs beyond the common set-up.
struct GraphWindowOptions {
    // The connected amplifier's type (sub-kind 0) and its model's common table; 0 leaves the
    // type, the language and the screen texts alone (only the message file is read).
    std::int16_t amplifierType = 20;
    // The type's signal files (bit maps, analog list, graph lists) named in the app state.
    bool signalFiles = false;
    // The simulated link (USB, system code 13) opened before anything else.
    bool linkOpened = false;
    bool callLogKept = false;
    // The graph window's entries of the File menu registered.
    bool windowFiles = false;
    // `shell` installed as the main window.
    bool shellInstalled = false;
    // The recordings' clock: the graph's own one moving only in its waits' pauses, the
    // amplifier's stepped (1 ms a call), the servo on and a tuning table of 34 rows.
    bool steppedClock = false;
    // Message boxes answered OK before the test scripts its own answers.
    int okAnswers = 40;
    // Open() expects the window's set-up to have succeeded.
    bool setUpChecked = false;
};

// The window's choice for a recording: CH1 on signal 0, CH2 on `ch2`, CH3 off, 10 ms a division
// (on the USB list too with `usbDivision`), no special set and no oversampling.
struct RecordingChoice {
    std::int16_t ch2 = 2;
    std::int16_t trigSrc = -1;
    std::string waveCmd{};
    std::string trigCmd{};
    std::string trigLevCmd{};
    bool usbDivision = false;
    // The choice counts as applied (the analog list read, the wave and trigger code texts built).
    bool applied = true;
};
void ChooseRecording(graph2_frm& w, const RecordingChoice& choice);

// One analog channel recorded on an axis: its number, its place in the axis list, its amplifier
// type code (-1 none) and the signal code.
struct RecordedAxis {
    std::int16_t axis = -1;
    std::int16_t position = -1;
    std::int16_t type = -1;
    std::int16_t signal = -1;
};
// CH1 and CH2 on these axes, CH3 and the digital channels on none, the trigger source's axis
// (number, place, type, unit code); the window's settings slot says the same.
void RecordOnAxes(graph2_frm& w, const RecordedAxis& ch1, const RecordedAxis& ch2, std::array<std::int16_t, 4> trigger);

// The simulated amplifier's call log, one call a line, and as one text.
std::vector<std::string> CallLogLines(svcomm::ISvSimControl& control);
std::string CallLogText(svcomm::ISvSimControl& control);

// What a person would see wrong in a window: visible controls of one container that overlap, a
// control reaching past its container, a caption wider than its label.
std::vector<std::string> LayoutFindings(forms::Form& form);

class GraphWindowFixture : public test::WindowFixture {
protected:
    explicit GraphWindowFixture(GraphWindowOptions options = {}) : options_(options) {}
    void SetUp() override;
    void TearDown() override;

    // The connected amplifier's type (sub-kind 0), its model's common table and, with
    // `signalFiles`, its signal files (bit maps, analog list, graph lists).
    static void UseType(std::int16_t type, bool signalFiles = true);

    // Closes the window left open and shows a new one.
    graph2_frm& Open();
    void Close();

    // The online link (serial or USB) of system `system` and its offline object, made current,
    // and the monitor form that goes with it.
    void Connect(bool usb, LONG system = 13);
    // The simulated system described by `json` (controller, board, stations), the amplifier given
    // a fresh start from it; the description is taken away in the tear-down.
    void UseSystem(const std::string& json);

    // A recording of the motor speed and two more analog signals taken on the simulated
    // amplifier (1024 samples, 500 ms), put into the window's graph with its captions and scales.
    void Record(graph2_frm& w);
    // The repeating move Record runs (SetMoveProfile's distance, speed, acceleration, dwell).
    std::array<double, 4> recordedMove{20000, 1000, 50, 50};

    // The trigger-mode list of the window given three entries, entry `index` chosen.
    void TrMode(int index);

    // Only these answers (OK) from now on, and the call log kept and emptied.
    void AnswerOkFromNow(int okAnswers);
    void ClearLog();
    std::vector<std::string> Log() { return CallLogLines(*control.Get()); }
    std::string CallLog() { return CallLogText(*control.Get()); }

    // The move the recordings take: forward at 1000 r/min, reached in 50 ms, again and again.
    void Move();

    // How far, in pixels of the graph, the centre of the drawn trigger mark lies from where sample
    // `sample` of the record on display is drawn (a huge value with no mark shown).
    static double MarkOffsetFromSample(graph2_frm& w, std::int32_t sample);

    // Station `index` of the mode's list addressed on the test's own objects (`probe`), and the
    // state of its monitor.
    IDispTsSvCommunication* Probe(std::int16_t index);
    LONG MonitorState(std::int16_t index);

    // Called at every pause of the stepped clock, after it moved on.
    virtual void Paused() {
        if (onPause) onPause();
    }

    RecordingShell shell;
    std::unique_ptr<graph2_frm> window;
    comm::StationObjectSet probe;
    // The stepped clock: now, its step at each pause, the pauses so far, what runs at a pause
    // and at each reading of the time.
    std::int64_t clockMs = 0;
    std::int64_t pauseMs = 1;
    int pauses = 0;
    std::function<void()> onPause;
    std::function<void()> onNow;

private:
    GraphWindowOptions options_;
    bool systemUsed_ = false;
};

}  // namespace twr::graph
