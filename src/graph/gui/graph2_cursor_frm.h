// The cursor read-out window `graph2Cursor_frm`: a small tool window above the program's windows
// that shows what the cursors of its graph window measure (times, values, effective value,
// maximum and minimum), chooses the cursor kind and channel, and takes typed times for the time
// cursors. One per owner; the owner is reached through GraphCursorOwner.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Control;
class Frame;
class Label;
class OptionButton;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::graph {

// The controls that show the same cursor captions (CursorCaption entries of the graph object) in
// the read-out window and in the graph window's capture panel, which repeats the read-out in a
// picture of the graph window.
struct CursorCaptionControls {
    std::array<forms::Control*, 2> kind;        // optCursor(0), optCursor(1): entries 2, 3
    forms::Control* channelFrame = nullptr;     // the frame of the channel options: 4
    std::array<forms::Control*, 3> channel;     // optCh(0) to optCh(2): 5, 6, 15
    std::array<forms::Control*, 3> time;        // lblA, lblB, lblA_B: 7, 8, 9
    std::array<forms::Control*, 3> statistics;  // lblAV, lblMax, lblMin: 10, 11, 12
    std::array<forms::Control*, 3> value;       // Label1(0) to Label1(2): 16, 17, 18
};
void SetCursorCaptions(const clsGraph2& graph, const CursorCaptionControls& controls);

class graph2Cursor_frm final : public forms::Form, public GraphCursorView {
public:
    graph2Cursor_frm();
    ~graph2Cursor_frm() override;

    GraphCursorOwner* m_tgtForm = nullptr;  // the graph window it serves
    std::int16_t m_iCh = 3;                 // analog channels of that window (2 hides CH3)
    bool m_bShown = false;                  // the texts were taken since the window was shown

    std::unique_ptr<forms::Frame> fraCursor, fraCh;
    std::array<std::unique_ptr<forms::OptionButton>, 2> optCursor;
    std::array<std::unique_ptr<forms::OptionButton>, 3> optCh;
    std::unique_ptr<forms::TextBox> txtA, txtB, txtA_B, txtAVal, txtBVal, txtA_BVal, txtAV, txtMax, txtMin;
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV, lblMax, lblMin;
    std::array<std::unique_ptr<forms::Label>, 3> lblmsec, Label1;
    std::array<std::unique_ptr<forms::Label>, 6> lblUnit;
    std::unique_ptr<forms::CommandButton> BtnClose;
    std::unique_ptr<forms::Timer> tmrChkActive;

    // Recomputes the read-out: 1 nothing (a drag of current data), 4 from the history record on
    // display, any other value from the current data.
    void CursorRecalc(std::int16_t mode) override;
    void SetCursorCh(std::int16_t ch);
    void SetCursorHV(std::int16_t kind);
    // 1: the time boxes can be typed in (window background); else button face.
    void BakChg(std::int16_t mode);
    // The focus leaving a time box (0 txtA, 1 txtB): the typed time checked and applied.
    void TimeBox_LostFocus(int box);
    void optCursor_Click(int k);
    void optCh_Click(int ch);
    void BtnClose_Click();
    // What the window's activation does: texts on the first activation after a showing, the
    // kind and channel set again and the read-out recomputed.
    void Activated();
    void tmrChkActive_Timer();
    NamedControls* ControlsByName() override { return &namedControls_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    clsGraph2* Graph() const;
    forms::TextBox& TimeBox(int box) const;
    void TakeTexts();
    FormControls namedControls_{*this};
    bool settingOptions_ = false;  // options set by code raise no click of their own
};

}  // namespace twr::graph
