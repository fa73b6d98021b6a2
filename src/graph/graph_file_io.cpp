// The graph class's file members: saving the record on display as a graph file or CSV export,
// and loading a graph file into the record and its window.
#include <cmath>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/cls_graph2.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// A cursor position moved from a drawing of size oldSize to one of size `size`; false when it
// does not fit 32 bits.
bool RescaledPosition(std::int32_t pos, std::int32_t size, std::int32_t oldSize, std::int32_t& result) {
    // The product is formed in double before the division, so a large position cannot overflow 32
    // bits on the way. A position of 75 in a drawing 300 wide becomes 100 in one 400 wide. The
    // caller must not pass an oldSize of 0.
    const double value = std::nearbyint(static_cast<double>(pos) * size / oldSize);
    // Written as a negated range test so that a NaN, which fails every comparison, is rejected as
    // well.
    if (!(value >= INT32_MIN && value <= INT32_MAX)) return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

// Turns a drawing measure into a whole number: 399.6 becomes 400, while a negative, NaN or too
// large value becomes 0. GraphLoad reads a stored size of 0 as unknown and skips the rescaling for
// that direction.
std::int32_t SurfaceUnits(double value) {
    const double rounded = std::nearbyint(value);
    return rounded >= 0 && rounded <= INT32_MAX ? static_cast<std::int32_t>(rounded) : 0;
}

}  // namespace

// Copies the members and the shared settings into a record without changing the object. The
// drawing size comes from grpSizeH_ and grpSizeW_ as they stand, so GraphSave measures the picture
// first.
GraphFileRecord clsGraph2::FileRecord() const {
    GraphFileRecord r;
    r.kind = numChMode_ != 0 ? kGraph3Kind : kGraph2Kind;
    r.ampType = app::AmplifierType;
    r.extra = GraphMltMode != 0 ? "1" : "";
    r.subKind = app::AmplifierSubKind;
    r.specialFlag = app::SpecialFlag;
    // A negative size must become 0 here, because the count is cast to an unsigned size for the
    // resizes below.
    r.count = buffSize_ > 0 ? buffSize_ : 0;
    if (display_) display_->ReadGraphFileTexts(r.texts);
    r.trigUp = trigUp_;
    r.trigSrc = trigSrc_;
    r.trigLev = trigLev_;
    r.trigLevVal = trigLevVal_;
    r.trigPos = trigPos_;
    r.graphTrigPos = graphTrigPos_;
    r.aChSel = aChSel_;
    r.dChSel = dChSel_;
    const int nch = r.AnalogChannelCount();
    const auto n = static_cast<std::size_t>(r.count);
    r.timeSum.resize(n);
    for (int c = 0; c < 3; ++c) r.ach[c].resize(c < nch ? n : 0);
    // Digital samples are copied only in window mode 0 and when the record holds at least four
    // channels. Otherwise the four columns keep their full length but stay at the zeros that
    // resize gave them.
    const bool digital = windowMode_ == 0 && rec_.dchChannels >= 4;
    for (int c = 0; c < 4; ++c) r.dch[c].resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        r.timeSum[i] = rec_.timeSum[i];
        for (int c = 0; c < nch; ++c) r.ach[c][i] = rec_.ach[c][i];
        // The record keeps digital samples channel after channel in one array: with dchSamples at
        // 1000, sample 5 of channel 2 is at index 2005.
        if (digital)
            for (int c = 0; c < 4; ++c) r.dch[c][i] = rec_.dch[static_cast<std::size_t>(c) * rec_.dchSamples + i];
    }
    r.hasCursorGroup = true;
    r.aOffset = aOffset_;
    r.cursorBtn = cursorBtn_;
    r.cursorSelCh = cursorSelCh_;
    r.cursorSelHV = cursorSelHV_;
    r.cursorPosH = cursorPosH_;
    r.cursorPosV = cursorPosV_;
    r.chainHOn = chainHOn_;
    r.chainVOn = chainVOn_;
    // GraphLoad tests these flags before it takes over the matching groups, so each must be set
    // along with its fields.
    r.hasTuning = r.hasEvaluation = r.hasSize = true;
    r.tuning = GraphTuneData;
    r.seiteiNo = seiteiNo_;
    r.seiteiP = seiteiP_;
    r.seiteiV = seiteiV_;
    r.overSNo = overSNo_;
    r.overST = overST_;
    r.sizeH = grpSizeH_;
    r.sizeW = grpSizeW_;
    return r;
}

// The selected path is cleared only after a successful write. With no samples or after a file
// error it stays, so the caller still finds it there.
clsGraph2::SaveResult clsGraph2::GraphSave() {
    if (buffSize_ < 1) return SaveResult::NoSamples;
    const std::string path = app::SelectedFilePath;
    const bool csv = IsCsvPath(path);
    try {
        if (display_) {
            // Measured before FileRecord copies the sizes, since loading scales the cursor
            // positions by them.
            grpSizeH_ = SurfaceUnits(display_->PicGraph().ScaleHeight());
            grpSizeW_ = SurfaceUnits(display_->PicGraph().ScaleWidth());
        }
        const GraphFileRecord record = FileRecord();
        if (csv) {
            std::vector<std::string> labels(301);
            app::LoadFormTexts(labels, "6101");
            vb::WriteFileReplacing(path, vb::OpenMode::Output, 0, [&](int file) {
                WriteGraphCsv(file, record, windowMode_, labels, GraphMltMode != 0);
            });
        } else {
            vb::WriteFileReplacing(path, vb::OpenMode::Output, 0,
                                   [&](int file) { WriteGraphFile(file, record, windowMode_); });
        }
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return SaveResult::Failed;
    }
    // A CSV export leaves the caption alone, so it goes on naming the graph file.
    if (!csv && display_) display_->SetFileNameCaption(FileNameOfPath(path));
    // The gain-search wizard waiting for a graph measurement takes the path afterwards.
    if (!(app::HeaAwaitMeasure && app::HeaMeasureRequest[0])) app::SelectedFilePath.clear();
    return SaveResult::Written;
}

// Returns false only when the file is broken, or when a cursor position no longer fits after
// rescaling, and shows no message for that here. True means the matter is settled, not that data
// was loaded: a file error, a refusal and a cancelled question also return true.
bool clsGraph2::GraphLoad() {
    const std::string path = app::SelectedFilePath;
    // Taken and cleared at once, so every way out below leaves no selected path behind.
    app::SelectedFilePath.clear();
    GraphWindowView* w = display_;
    auto restoreCaption = [&] {
        if (w) w->SetFileNameCaption(PrevGraphFileName);
    };
    // The new name is shown before the file is read, so each exit that does not load must call
    // restoreCaption.
    if (w) w->SetFileNameCaption(FileNameOfPath(path));

    GraphFileRecord r;
    GraphFileReadResult read = GraphFileReadResult::Broken;
    try {
        read = ReadGraphFile(path, windowMode_, r);
    } catch (const vb::VbError& e) {
        // A file that cannot be opened or read: the file message with the error, whatever it is.
        restoreCaption();
        app::ShowMessage("0012", std::to_string(e.number) + "\r\n" + e.description, app::kStyleExclamation, 0);
        return true;
    }
    // The cursor positions of a record drawn at another size, worked out before anything changes.
    if (w) {
        grpSizeH_ = SurfaceUnits(w->PicGraph().ScaleHeight());
        grpSizeW_ = SurfaceUnits(w->PicGraph().ScaleWidth());
    }
    const bool three = r.ThreeChannels();
    const bool fileCursors = windowMode_ == 0 && three && r.hasCursorGroup;
    // Working copies: the members keep their old positions until the file has been accepted.
    std::array<std::int32_t, 2> posH = fileCursors ? r.cursorPosH : cursorPosH_;
    std::array<std::int32_t, 2> posV = fileCursors ? r.cursorPosV : cursorPosV_;
    if (read == GraphFileReadResult::Read && r.hasSize) {
        bool ok = true;
        // Horizontal positions follow the width and vertical ones the height. Equal sizes need no
        // scaling, and the test for 0 also keeps the division defined.
        if (r.sizeW != 0 && r.sizeW != grpSizeW_)
            for (int k = 0; k < 2; ++k) ok = ok && RescaledPosition(posH[k], grpSizeW_, r.sizeW, posH[k]);
        if (r.sizeH != 0 && r.sizeH != grpSizeH_)
            for (int k = 0; k < 2; ++k) ok = ok && RescaledPosition(posV[k], grpSizeH_, r.sizeH, posV[k]);
        // A single position out of range rejects the whole file, while the record on display is
        // still untouched.
        if (!ok) read = GraphFileReadResult::Broken;
    }
    if (read != GraphFileReadResult::Read) {
        restoreCaption();
        return false;
    }
    // Stored before the compatibility check, so the head of a file that is then refused or
    // cancelled is kept too.
    if (r.headComma) GraphFileHead = {r.ampType, r.extra, r.subKind};

    // Stays 0 for a matching or refused file, becomes 1 when the user accepts a differing one and
    // 2 when the user cancels.
    GraphFileMismatch = 0;
    const bool same = r.ampType == app::AmplifierType && r.subKind == app::AmplifierSubKind;
    const auto decision =
        DecideGraphFileCompatibility(same, GraphMltMode != 0, r.ampType == 12 || r.ampType == 13, r.extra);
    auto refuse = [&](const char* message) {
        app::ShowMessage(message, "", app::kStyleExclamation, 0);
        restoreCaption();
        return true;
    };
    switch (decision) {
    case GraphFileCompatibility::Refuse0317: return refuse("0317");
    case GraphFileCompatibility::Refuse0321: return refuse("0321");
    case GraphFileCompatibility::Refuse0322: return refuse("0322");
    case GraphFileCompatibility::Ask:
        if (app::ShowMessage("0316", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) {
            GraphFileMismatch = 2;
            restoreCaption();
            return true;
        }
        if (windowMode_ == 0) GraphButtonEnable(-1);
        GraphFileMismatch = 1;
        break;
    case GraphFileCompatibility::Load: break;
    }

    // The file loads: the record, its kind and the window take it over.
    SetNumChMode(three ? 1 : 0);
    SetBuffSize(r.count);
    const int sampleChannels = windowMode_ == 0 ? r.AnalogChannelCount() : 2;
    for (std::int32_t n = 0; n < r.count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        rec_.timeSum.Set(i, r.timeSum[i]);
        for (int c = 0; c < sampleChannels; ++c) rec_.ach[c].Set(i, r.ach[c][i]);
        if (windowMode_ == 0)
            for (int c = 0; c < 4; ++c) rec_.dch.Set(static_cast<std::size_t>(c) * rec_.dchSamples + i, r.dch[c][i]);
    }
    aChSel_ = r.aChSel;
    if (windowMode_ == 0) {
        trigUp_ = r.trigUp;
        trigSrc_ = r.trigSrc;
        trigLev_ = r.trigLev;
        trigLevVal_ = r.trigLevVal;
        trigPos_ = r.trigPos;
        graphTrigPos_ = r.graphTrigPos;
        dChSel_ = r.dChSel;
        // A file without three channels clears the offsets. A three-channel file lacking the
        // cursor group leaves the current ones in place.
        if (!three) aOffset_ = {0, 0, 0};
        if (fileCursors) {
            aOffset_ = r.aOffset;
            // The button state is only passing through: it is set to false again near the end,
            // while the selection and positions remain.
            cursorBtn_ = r.cursorBtn;
            cursorSelCh_ = r.cursorSelCh;
            cursorSelHV_ = r.cursorSelHV;
            chainHOn_ = r.chainHOn;
            chainVOn_ = r.chainVOn;
        }
    }
    cursorPosH_ = posH;
    cursorPosV_ = posV;
    if (r.axisLabels) {
        const GraphFileTexts& t = r.texts;
        GraphFileAxisLabels = {t.chAxis[0],  t.chAxis[1],  t.chAxis[2],  t.digAxis[0],
                               t.digAxis[1], t.digAxis[2], t.digAxis[3], t.trigAxis};
    }
    if (w) w->ShowGraphFileTexts(r);
    if (r.hasTuning) GraphTuneData = r.tuning;
    // Runs even when the file brought no tuning, and then works on the values already there.
    for (int k : kDecimalTuningItems) app::ToLocaleDecimal(GraphTuneData[static_cast<std::size_t>(k)]);
    if (r.hasEvaluation) {
        seiteiNo_ = r.seiteiNo;
        seiteiP_ = r.seiteiP;
        seiteiV_ = r.seiteiV;
        overSNo_ = r.overSNo;
        overST_ = r.overST;
    }
    // Comes after the samples, channel selection and tuning are in place, because the whole object
    // is handed over.
    if (w) w->HandLoadedRecordToFft(*this);

    const int channels = windowMode_ == 0 ? 3 : 2;
    for (int ch = 0; ch < channels; ++ch) {
        // A selection of -1 marks an unused channel, which keeps its old division and zero
        // position and is shown with an empty caption.
        const bool inUse = aChSel_[ch] != -1;
        const std::vector<std::string>& choices = r.texts.scaleChoices[ch];
        if (inUse) {
            // The division is the number at the start of the first scale choice, so a text such as
            // "0.5 V" would give 0.5. It is set before BtnGraph is called for the channel.
            graphYDiv_[ch] = choices.empty() ? 0 : vb::Val(choices.front());
            graphZeroPos_[ch] = 5;
        }
        if (w) w->ShowLoadedYScale(ch, inUse, inUse ? r.texts.scaleCaption[ch] : std::string(), choices);
        BtnGraph(static_cast<std::int16_t>(ch));
    }
    if (windowMode_ == 0) {
        bool digital = false;
        // One selected digital channel is enough to count the group as in use; otherwise its zero
        // position is left as it was.
        for (std::int16_t code : dChSel_) digital = digital || code != -1;
        if (digital) graphZeroPos_[3] = 1;
        if (w) {
            w->SetDigitalGroupButtons(digital);
            for (int ch = 0; ch < 3; ++ch) w->ShowLoadedOffset(ch, aChSel_[ch] != -1, aOffset_[ch]);
        }
    }
    graphDataOK_ = true;
    if (w) w->EnableLoadedDataButtons();
    // A loaded graph opens with its cursors hidden.
    if (windowMode_ == 0 && three) cursorBtn_ = false;
    saveMenu_ = printMenu_ = jpegMenu_ = true;
    MenuSetting();
    // Reached only when a file was really taken over, so this flag, unlike the return value, tells
    // a load from a refusal. Earlier exits leave it unchanged.
    FileDataLoaded = true;
    if (w) w->LoadedHistoryButtons();
    return true;
}

}  // namespace twr::graph
