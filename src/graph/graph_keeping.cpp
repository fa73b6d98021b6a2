// clsGraph2: the statistics between the cursors, merging the axes of a multi-axis recording,
// keeping the last completed record, rescaling cursor positions and the menu permissions.
#include <algorithm>
#include <cstdint>
#include <span>

#include "app/kinemath_binding.h"
#include "app/shell.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

std::int16_t Flag(bool value) { return value ? -1 : 0; }

// A cursor position times the new size over the old one, to the nearest whole number (halves to
// even); the product is taken in 32 bits.
std::int32_t Rescale(std::int32_t pos, std::int32_t size, std::int32_t oldSize) {
    const std::int64_t product = static_cast<std::int64_t>(pos) * size;
    if (product > INT32_MAX || product < INT32_MIN) vb::RaiseVbError(vb::VbErrOverflow);
    if (oldSize == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    return vb::CLng(static_cast<double>(product) / oldSize);
}

}  // namespace

void clsGraph2::ReCalc(std::int16_t ch, std::int32_t lFirst, std::int32_t lLast, double& dtMax, double& dtMin,
                       double& dtMean, bool mode) {
    if (ch < 0 || ch > 2) return;
    const SharedArray<double>* a = nullptr;
    std::int32_t count = 0;
    if (mode) {
        a = &rec_.ach[ch];
        count = buffSize_;
    } else {
        const HistoryItem& slot = history_[historyPoint_];
        a = &slot.arrays.ach[ch];
        count = slot.count;
    }
    // Only the samples of the record: the padding behind it would enter the statistics.
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(a->size()));
    if (count < 1) return;
    if (lFirst > lLast) std::swap(lFirst, lLast);
    lFirst = std::clamp(lFirst, 0, count - 1);
    lLast = std::clamp(lLast, 0, count - 1);
    double max = dtMax, min = dtMin, rms = dtMean;
    if (kinemath::CursorData(std::span<const double>(a->data(), static_cast<std::size_t>(count)), lFirst, lLast,
                             count - 1, max, min, rms) != 0)
        return;
    dtMax = max;
    dtMin = min;
    dtMean = rms;
}

void clsGraph2::GrpDtStre(std::int16_t jkNum) {
    for (int ch = 0; ch < 3; ++ch) {
        const bool mine = AnaChAxis[ch] == jkNum || AnaChAxis[ch] == -1 || (ch == 2 && AnaChAxis[11] == -1);
        if (mine) combinedAnalog_[ch] = rec_.ach[ch];
    }
    // The digital channels sample by sample, as far as both the record and the store reach.
    const std::int32_t samples = std::min({std::max(buffSize_, 0), rec_.dchSamples, combinedSamples_});
    for (int ch = 0; ch < 4; ++ch) {
        if (DigChAxis[ch] != jkNum && DigChAxis[ch] != -1) continue;
        if (ch >= rec_.dchChannels) continue;
        const std::int16_t* from = rec_.dch.data() + static_cast<std::size_t>(ch) * rec_.dchSamples;
        std::copy_n(from, samples, combinedDigital_.begin() + static_cast<std::ptrdiff_t>(ch) * combinedSamples_);
    }
}

void clsGraph2::GrpDtRet() {
    for (int ch = 0; ch < 3; ++ch) {
        if (combinedAnalog_[ch].size() > 0) rec_.ach[ch] = combinedAnalog_[ch];
    }
    if (combinedSamples_ > 0) {
        rec_.dch = SharedArray<std::int16_t>(combinedDigital_);
        rec_.dchChannels = 4;
        rec_.dchSamples = combinedSamples_;
    }
}

void clsGraph2::BefDataStr() {
    kept_.allocated = true;
    kept_.arrays = rec_;
    kept_.count = buffSize_;
}

void clsGraph2::BefDataSet() {
    rec_ = kept_.arrays;
    buffSize_ = kept_.count;
    if (!GraphSelectionChanged) graphDataOK_ = true;
}

std::int32_t clsGraph2::CurSrChgH(std::int32_t n, std::int32_t oldW) const {
    if (n < 0 || n > 1) vb::RaiseVbError(vb::VbErrSubscript);
    return Rescale(cursorPosH_[n], grpSizeW_, oldW);
}

std::int32_t clsGraph2::CurSrChgV(std::int32_t n, std::int32_t oldH) const {
    if (n < 0 || n > 1) vb::RaiseVbError(vb::VbErrSubscript);
    return Rescale(cursorPosV_[n], grpSizeH_, oldH);
}

void clsGraph2::MenuSetting() {
    app::ShellSetMenuState(4, 0);
    app::ShellSetMenuState(6, Flag(printMenu_));
    app::ShellSetMenuState(7, Flag(saveMenu_));
    app::ShellSetMenuState(8, Flag(loadMenu_));
    app::ShellSetMenuState(10, Flag(jpegMenu_));
    if (display_) {
        display_->SetBtnClipboardEnabled(jpegMenu_);
        display_->SetBtnGrayEnabled(jpegMenu_);
    }
}

void clsGraph2::MenusFromData() {
    const bool data = GraphDataOK();
    saveMenu_ = data;
    printMenu_ = data;
    jpegMenu_ = data;
    loadMenu_ = true;
    MenuSetting();
}

}  // namespace twr::graph
