// The graph window's FFT button: the span of CH1 and CH2 that the time axis shows goes to the FFT
// window, which computes the spectrum when it is activated.
#include "app/message_service.h"
#include "graph/fft_handoff.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

void graph2_frm::BtnFFT_Click() {
    // lblmsec(2) and lblmsec(1) show the times of the left and right edges of the divisions on
    // display: the span handed over is what the window shows, not the span between the cursors.
    const FftSpan span =
        SelectFftSpan(FftSource, FftSourcePeriod, vb::Val(lblmsec[2]->Caption()), vb::Val(lblmsec[1]->Caption()));
    if (span.count < kFftMinSamples) {
        // Too few samples (or a record without a sampling period): the FFT window keeps its input.
        app::ShowMessage("0369", "", app::kStyleExclamation, 0);
        return;
    }
    forms::Form* fft = forms::FormInstance("graphFFT_frm");
    if (!fft) {
        // Not in this build: the menus' notice, naming the window; nothing is handed over.
        app::ShowMessage("9900", "graphFFT_frm", app::kStyleExclamation, 0);
        return;
    }
    if (!HandSpanToFft(FftSource, FftSourcePeriod, span)) return;
    BtnFFT->SetEnabled(false);
    FftGraphPending = true;
    fft->Show();
    fft->Activate();
}

}  // namespace twr::graph
