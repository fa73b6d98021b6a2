// The multi-axis graph window's Start and Stop: the measurement (graph/multi_axis_sampling.h)
// shown on the window's message, sampling caption, progress bars, pointer and buttons.
#include <algorithm>

#include "app/gui/window_in_host_mode.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/multi_axis_sampling.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::graph {

namespace {

// The window as the measurement sees it. Once the window is unloaded nothing of it is touched:
// the running measurement only runs out.
class WindowSamplingView final : public MultiAxisSamplingView {
public:
    explicit WindowSamplingView(graphMltAx_frm& w) : w_(w) {}
    void Message(const std::string& caption) override {
        if (gone()) return;
        if (!caption.empty()) w_.lblMsg->SetVisible(true);
        w_.lblMsg->SetCaption(caption);
    }
    void SamplingCaption(const std::string& caption) override {
        if (!gone()) w_.lblSampling[2]->SetCaption(caption);
    }
    void Progress1Range(int max, int value) override {
        if (gone()) return;
        w_.ProgressBar1->SetMin(0);
        w_.ProgressBar1->SetMax(max);
        w_.ProgressBar1->SetValue(value);
    }
    void Progress1Step() override {
        if (!gone()) w_.ProgressBar1->SetValue(std::min(w_.ProgressBar1->Value() + 1, w_.ProgressBar1->Max()));
    }
    void Progress1Full() override {
        if (!gone()) w_.ProgressBar1->SetValue(w_.ProgressBar1->Max());
    }
    void Progress2(bool visible, int max, int value) override {
        if (gone()) return;
        if (visible) {
            w_.ProgressBar2->SetMin(0);
            w_.ProgressBar2->SetMax(std::max(max, 0));
            w_.ProgressBar2->SetValue(std::clamp(value, 0, std::max(max, 0)));
        }
        w_.ProgressBar2->SetVisible(visible);
    }
    void Progress2Value(int value) override {
        if (!gone()) w_.ProgressBar2->SetValue(std::clamp(value, 0, w_.ProgressBar2->Max()));
    }
    void BusyPointer(bool busy) override {
        if (!gone()) forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault);
    }
    void Measuring(bool on) override {
        if (gone()) return;
        w_.BtnStart->SetPicture(w_.MltPic[on ? 10 : 11]);
        w_.BtnStop->SetPicture(w_.MltPic[on ? 13 : 12]);
        w_.CmbXDiv->SetEnabled(!on);
        if (on) return;
        w_.ProgressBar1->SetValue(0);
        w_.ProgressBar2->SetValue(0);
        w_.ProgressBar2->SetVisible(false);
    }
    std::string DivisionText() override { return gone() ? std::string() : w_.CmbXDiv->Text(); }
    std::string UsbDivisionText() override { return gone() ? std::string() : w_.CmbXDivUsb->Text(); }
    void PassEvents() override { forms::DoEvents(); }
    bool StillOpen() override { return app::IsFormOpenInHostMode("graphMltAx_frm"); }
    void NoData() override {
        if (!gone()) w_.NotDtDsp();
    }
    void Placeholders() override {
        if (!gone()) w_.DspDmyMltAx(1);
    }
    void ShowRowsAndTrigger() override {
        if (gone()) return;
        w_.DspSetChDt(-1);
        w_.DspSetTrgDt(-1);
    }

private:
    bool gone() const { return w_.state.UnloadFlg; }
    graphMltAx_frm& w_;
};

}  // namespace

void graphMltAx_frm::BtnStart_Click() {
    WindowSamplingView view(*this);
    StartMultiAxisSampling(state, view);
}

void graphMltAx_frm::BtnStop_Click() {
    WindowSamplingView view(*this);
    StopMultiAxisSampling(state, view);
}

}  // namespace twr::graph
