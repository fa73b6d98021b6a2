// The program operation window: runs the test program of its list on the amplifier in test mode
// 2, statement by statement from the PC, with the line running highlighted and the passes
// counted; Stop, Shift, Close and a failed 50 ms keep-alive poll stop it. Its program comes from
// a "*.prg" file (File > Open while it is active, or the saved automatic-operation file) or from
// the program editor.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "testrun/test_program.h"

namespace twr::forms {
class CommandButton;
class Label;
class ListBox;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class prgope_frm final : public forms::Form, public ProgramFileView {
public:
    prgope_frm();
    ~prgope_frm() override;

    std::unique_ptr<forms::Label> Label1, Label3, Label5;
    std::unique_ptr<forms::Label> Label4;                           // the program file path
    std::unique_ptr<forms::ListBox> List1;                          // the program, one statement a line
    std::array<std::unique_ptr<forms::CommandButton>, 4> Command1;  // Start, Stop, Edit, Close
    std::unique_ptr<forms::Label> Label7;                           // caption of the pass counter
    std::unique_ptr<forms::Label> Label6;                           // the pass counter
    std::unique_ptr<forms::Label> Label2;                           // continuous run: shown while it is on
    std::unique_ptr<forms::Label> Label8;                           // the types without SYNC
    std::unique_ptr<forms::Timer> Timer1;                           // the keep-alive poll while a run holds the mode

    // The window state, cleared when it loads.
    bool StopRequested = false;
    bool ProgramRunning = false;
    bool ModeEntered = false;
    bool RunFailed = false;
    bool RunStarted = false;
    bool Unloading = false;
    bool ActivationDone = false;
    std::int16_t AutoStartChoice = 0;
    std::int32_t MotionItemNumber = 0;
    std::string ProgramFilePath;
    // The program operation's raw commands, entries 0 to 8 of block "04".
    std::vector<std::string> ProgramCommands;
    std::vector<std::string> FormTexts;

    void PrgRun();
    // Stops a running program: "STOP", then out of the test mode. False when it could not.
    bool Prgrst();
    // Waits until the move has no travel left; alarmFlag 1 when a failing code was a warning.
    bool MovWait(std::int16_t& alarmFlag);
    void DspDmyPrg();
    void Timer1_Timer();
    void Command1_Click(int index);

    // ProgramFileView: the list, Start and the labels.
    void ClearProgramList() override;
    void AddProgramLine(const std::string& line) override;
    std::vector<std::string> ProgramLines() const override;
    void SetStartEnabled(bool enabled) override;
    std::string ProgramHead() const override;
    std::string ProgramFileLabel() const override;
    void SetProgramFileLabel(const std::string& path) override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    // What a statement left the run with.
    enum class Step { Next, EndPass, Quiet, Fail };
    Step Execute(const ProgramStep& step, int& line);
    Step MoveStep(double value);
    Step WaitSeconds(double seconds);
    Step WaitSync(double bit);
    // A result code of a statement's call: Next for 0, Fail for a failure, Quiet (a stop
    // requested) for a warning.
    Step Checked(long code, const std::string& detail = "");
    Step RawCommand(std::size_t entry, const std::string& data, std::string* reply = nullptr, long replySize = 0);
    void Failure();
    void StopButton();
    void SelectLine(int line);
    // Lets the window's events run between the rounds of a wait, with a short pause.
    void Pump();
    bool loadFailed_ = false;
    bool ticking_ = false;
    bool stopping_ = false;
    int startListCount_ = -1;  // the list count at the last Start (-1: no Start yet)
    std::int16_t menuFlag_ = 0;
};

// The program windows' views for the program file routines: the loaded window's, else one that
// answers nothing.
ProgramFileView& RunnerView();
ProgramFileView& EditorView();

// Registers the program operation, program edit and automatic operation windows, the File menu's
// open, save and print of window kind 5, and the start-up's automatic opening of the runner.
void RegisterProgramOperationWindows();

}  // namespace twr::testrun
