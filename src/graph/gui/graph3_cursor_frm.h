// The cursor read-out window `graph3Cursor_frm` of the torque characteristic window: a small tool
// window above the program's windows that shows, while the cursors are on, the speed, torque and
// recording time of the two operating points under cursors A and B, their differences and, for
// the friction-equivalent torque, a viscous-friction estimate. The torque window is reached
// through TorqueCursorOwner.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graph/graph_view.h"
#include "graph/gui/form_controls.h"
#include "graph/torque_readout.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::graph {

class graph3Cursor_frm final : public forms::Form, public GraphCursorView {
public:
    graph3Cursor_frm();
    ~graph3Cursor_frm() override;

    TorqueCursorOwner* m_tgtForm = nullptr;  // the torque characteristic window it serves
    bool m_bShown = false;                   // shown, and its captions taken, since the last hide

    std::unique_ptr<forms::Frame> fraCursor, fraCh;
    std::array<std::unique_ptr<forms::OptionButton>, 2> optCursor, optCh;
    std::unique_ptr<forms::TextBox> txtAVal, txtBVal, txtA_BVal, txtA, txtB, txtA_B, TextAmS, TextBmS, TextA_BmS, txtAV;
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV, lblComent;
    std::array<std::unique_ptr<forms::Label>, 3> Label1, lblTorq, lblmS;
    std::array<std::unique_ptr<forms::Label>, 6> lblUnit;  // 0 and 3..5
    std::unique_ptr<forms::CommandButton> BtnClose;
    std::unique_ptr<forms::Timer> tmrChkActive;

    // Recomputes the ten read-outs (mode 1 does nothing).
    void CursorRecalc(std::int16_t mode) override;
    // The ten read-out boxes in the order of TorqueReadOut.
    std::array<forms::TextBox*, 10> ReadOutBoxes() const;
    void BtnClose_Click();
    // What the window's activation does: on top; with the cursors on, the captions the first
    // time after a showing, the friction unit and fresh read-outs.
    void Activated();
    void tmrChkActive_Timer();
    NamedControls* ControlsByName() override { return &namedControls_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    clsGraph3* Graph() const;
    void TakeTexts();
    FormControls namedControls_{*this};
};

}  // namespace twr::graph
