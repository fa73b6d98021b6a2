// clsGraph2: the record, its settings and the measurement history.
#include "graph/cls_graph2.h"

#include <algorithm>
#include <new>

#include "app/app_state.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

struct ColorEntry {
    const char* name;
    VbColor value;
};
// Channel colours are stored as positions in this table, so reordering it would recolour channels
// set by number, including the defaults in Init.
const std::array<ColorEntry, clsGraph2::kColorCount> kColors = {{
    {"Blue", forms::RGB(0, 0, 255)},
    {"Green", forms::RGB(0, 255, 0)},
    {"Red", forms::RGB(255, 0, 0)},
    {"Magenta", forms::RGB(255, 0, 255)},
    {"Yellow", forms::RGB(255, 255, 0)},
    {"Cyan", forms::RGB(0, 255, 255)},
    {"Orange", forms::RGB(255, 200, 0)},
    {"Pink", forms::RGB(255, 175, 175)},
    {"White", forms::RGB(255, 255, 255)},
    {"LightGray", forms::RGB(192, 192, 192)},
}};

// Built once on first use and kept for the life of the program, so ColorName can hand out a
// reference to a std::string although the table holds plain character pointers.
const std::array<std::string, clsGraph2::kColorCount>& ColorNames() {
    static const std::array<std::string, clsGraph2::kColorCount> names = [] {
        std::array<std::string, clsGraph2::kColorCount> n;
        for (int i = 0; i < clsGraph2::kColorCount; ++i) n[i] = kColors[i].name;
        return n;
    }();
    return names;
}

// Both bounds are inclusive, so callers pass the last valid index, not the element count.
void CheckIndex(int i, int low, int high) {
    if (i < low || i > high) vb::RaiseVbError(vb::VbErrSubscript);
}

// A sample index: the nearest whole number, checked against an array of `size` elements.
std::size_t SampleIndex(double n, std::size_t size) {
    // Rounding comes before the range check and halves go to the even number: 2.5 reads sample 2,
    // 3.5 reads sample 4, and -0.5 becomes 0 and is accepted.
    std::int32_t i = vb::CLng(n);
    if (i < 0 || static_cast<std::size_t>(i) >= size) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::size_t>(i);
}

// Multi-axis sampling merges every axis into the combined store.
bool UsesCombinedStore() { return app::AmplifierType == 12 || app::AmplifierType == 13 || GraphMltMode != 0; }

// Zero-filled arrays: analog `analog` long, digital channels by `digital` samples, `times` stamps.
SampleArrays MakeArrays(std::size_t analog, std::int32_t channels, std::int32_t digital, std::size_t times) {
    SampleArrays a;
    for (auto& ch : a.ach) ch = SharedArray<double>(analog);
    // The digital channels lie one after another in a single flat array: sample i of channel ch is
    // at ch * digital + i. DCh and SetDCh rely on this layout.
    a.dch = SharedArray<std::int16_t>(static_cast<std::size_t>(channels) * static_cast<std::size_t>(digital));
    a.dchChannels = channels;
    a.dchSamples = digital;
    a.timeSum = SharedArray<double>(times);
    return a;
}

// The arrays of a record of `count` samples (count not negative).
SampleArrays RecordArrays(std::int32_t count) {
    std::size_t n = static_cast<std::size_t>(count);
    // For a count of 500 this gives 1500 analog samples per channel, 4 x 501 digital samples and
    // 500 time stamps. A count of 0 still gets one digital sample per channel and one stamp.
    return MakeArrays(n + 1000, 4, count + 1, count == 0 ? 1 : n);
}

}  // namespace

clsGraph2::clsGraph2() {
    // Placeholders until the first sizing: one analog sample per channel, one digital sample of
    // channels 0 and 1, no time stamp at all.
    rec_ = MakeArrays(1, 2, 1, 0);
    // buffSize_ is still 0 here, so the history slots start with the arrays of an empty record.
    Clear_HistData();
    kept_.arrays = MakeArrays(1, 2, 1, 0);
    if (UsesCombinedStore()) {
        combinedDigital_.assign(4, 0);
        combinedSamples_ = 1;
    }
    aChSel_.fill(-1);
    dChSel_.fill(-1);
    graphYDiv_.fill(1.0);
    graphZeroPos_ = {5, 5, 5, 1};
}

clsGraph2::~clsGraph2() = default;

// The three window pointers are stored as given and not owned, so the windows must outlive their
// use here. The kind and channel mode are taken from the shared GraphKind at the time of the call;
// a later change made elsewhere is not followed.
void clsGraph2::Init(GraphWindowView* display, GraphPrintView* print, GraphCursorView* cursor,
                     const std::string& /*kindText*/, std::int16_t windowMode) {
    display_ = display;
    print_ = print;
    cursor_ = cursor;
    if (GraphKind == kGraph3Kind) {
        kindText_ = kGraph3Kind;
        numChMode_ = 1;
    } else {
        kindText_ = kGraph2Kind;
        numChMode_ = 0;
    }
    windowMode_ = windowMode;
    if (display_) {
        DrawSurface& pic = display_->PicGraph();
        double w = pic.Width(), h = pic.Height();
        // The two cursors of each direction start at one and two thirds of the picture: a width of
        // 500 gives 167 and 333. Without a display window the positions stay as they were.
        cursorPosH_ = {vb::CLng(w / 3), vb::CLng(2 * (w / 3))};
        cursorPosV_ = {vb::CLng(h / 3), vb::CLng(2 * (h / 3))};
    }
    if (windowMode == 0) {
        // These are positions in kColors: white, green and magenta for the analog channels, then
        // red, magenta, yellow and cyan for the digital ones. Mode 1 sets just the first two
        // analog colours and leaves the rest.
        aChColor_ = {8, 1, 3};
        dChColor_ = {2, 3, 4, 5};
    } else if (windowMode == 1) {
        aChColor_[0] = 8;
        aChColor_[1] = 4;
    }
}

// This writes the shared GraphKind as well, so a graph initialised afterwards takes the same kind.
void clsGraph2::SetNumChMode(std::int16_t chmode) {
    numChMode_ = chmode;
    kindText_ = chmode != 0 ? kGraph3Kind : kGraph2Kind;
    GraphKind = kindText_;
}

// ---- record ----

void clsGraph2::SetBuffSize(std::int32_t count) {
    // Must be read before buffSize_ is overwritten on the next line, since a previous count of 0
    // is what marks a first sizing.
    const bool combinedFirst = UsesCombinedStore() && buffSize_ == 0;
    buffSize_ = count;
    if (count < 0) return;
    try {
        // The record gets new arrays instead of clearing the old ones, so history slots that share
        // the old arrays keep their samples.
        rec_ = RecordArrays(count);
        // The spare copy is made once, at the first count that is not negative; later sizings
        // leave it alone. With a count of 200 it holds 200 digital samples per channel, one fewer
        // than the record's 201.
        if (!kept_.allocated) {
            kept_.allocated = true;
            std::size_t n = static_cast<std::size_t>(count);
            kept_.arrays = MakeArrays(n + 1000, 4, count > 0 ? count : count + 1, count > 0 ? n : n + 1);
        }
        // The combined store takes every record of the window: sized at the first sizing, and
        // grown (keeping what was merged) whenever a longer record comes.
        const std::int32_t samples = count + 1;
        // A previous count of 0 starts the combined store over with zeros at the new size,
        // dropping whatever it held.
        if (combinedFirst) {
            combinedDigital_.assign(static_cast<std::size_t>(4) * static_cast<std::size_t>(samples), 0);
            combinedSamples_ = samples;
        } else if (UsesCombinedStore() && samples > combinedSamples_) {
            std::vector<std::int16_t> grown(static_cast<std::size_t>(4) * static_cast<std::size_t>(samples), 0);
            if (combinedSamples_ > 0) {
                // The channels are copied one by one because the distance between them changes
                // with the length. Growing from 101 to 201 samples moves the start of channel 2
                // from 202 to 402; a plain resize would leave it at the old place.
                for (std::size_t ch = 0; ch < 4; ++ch)
                    std::copy_n(combinedDigital_.begin() + ch * combinedSamples_, combinedSamples_,
                                grown.begin() + ch * samples);
            }
            combinedDigital_ = std::move(grown);
            combinedSamples_ = samples;
        }
    } catch (const std::bad_alloc&) {
        // Callers' handlers deal in VbError, so a failed allocation is turned into one here.
        throw vb::VbError(vb::VbErrOutOfMemory);
    }
}

// A channel outside 0..2 reads as 0.0 without an error, unlike DCh, while a negative sample index
// raises.
double clsGraph2::ACh(int ch, double n) const {
    if (ch < 0 || ch > 2) return 0.0;
    const auto& a = rec_.ach[ch];
    std::int32_t i = vb::CLng(n);
    if (i < 0) vb::RaiseVbError(vb::VbErrSubscript);
    // Past the end reads the last element (the arrays are 1000 longer than the record).
    std::size_t last = rec_.ach[0].size() - 1;
    // With a count of 500 the last element is 1499, so asking for sample 2000 returns element
    // 1499.
    if (static_cast<std::size_t>(i) > last) return a[a.size() - 1];
    return a[static_cast<std::size_t>(i)];
}

// An unknown channel is ignored, but a sample index past the end raises here although ACh would
// accept it. The write goes through Set, so a history slot sharing the array keeps its old value.
void clsGraph2::SetACh(int ch, double n, double value) {
    if (ch < 0 || ch > 2) return;
    auto& a = rec_.ach[ch];
    a.Set(SampleIndex(n, a.size()), value);
}

std::int16_t clsGraph2::DCh(int ch, double n) const {
    // The channel limit comes from the arrays, not a fixed 4: before the first sizing there are
    // just channels 0 and 1, and channel 2 raises.
    CheckIndex(ch, 0, rec_.dchChannels - 1);
    std::size_t i = SampleIndex(n, static_cast<std::size_t>(rec_.dchSamples));
    return rec_.dch[static_cast<std::size_t>(ch) * rec_.dchSamples + i];
}

void clsGraph2::SetDCh(int ch, double n, std::int16_t value) {
    CheckIndex(ch, 0, rec_.dchChannels - 1);
    std::size_t i = SampleIndex(n, static_cast<std::size_t>(rec_.dchSamples));
    rec_.dch.Set(static_cast<std::size_t>(ch) * rec_.dchSamples + i, value);
}

// The stamps have no spare space behind them, so reading at the record's count raises instead of
// returning the last stamp.
double clsGraph2::TimeSum(double n) const { return rec_.timeSum[SampleIndex(n, rec_.timeSum.size())]; }

void clsGraph2::SetTimeSum(double n, double value) { rec_.timeSum.Set(SampleIndex(n, rec_.timeSum.size()), value); }

// Derived from the stamp of the last sample, which must therefore be filled in first. A last stamp
// of 4550 with timeDev_ 200 gives 22.75, cut to 22, then 22 + 1 - 10 = 13. Fewer than nine whole
// units give a negative result.
double clsGraph2::HScrollMax() const {
    if (buffSize_ < 1) return 0.0;
    double last = TimeSum(buffSize_ - 1);
    if (timeDev_ == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    return vb::Fix(vb::Fix(last / timeDev_) + 1 - 10);
}

// ---- channel settings ----

std::int16_t clsGraph2::AOffset(int ch) const {
    CheckIndex(ch, 0, 2);
    return aOffset_[ch];
}
void clsGraph2::SetAOffset(int ch, std::int16_t value) {
    CheckIndex(ch, 0, 2);
    aOffset_[ch] = value;
}
std::int16_t clsGraph2::AChSel(int ch) const {
    CheckIndex(ch, 0, 2);
    return aChSel_[ch];
}
void clsGraph2::SetAChSel(int ch, std::int16_t value) {
    CheckIndex(ch, 0, 2);
    aChSel_[ch] = value;
}
std::int16_t clsGraph2::DChSel(int ch) const {
    CheckIndex(ch, 0, 3);
    return dChSel_[ch];
}
void clsGraph2::SetDChSel(int ch, std::int16_t value) {
    CheckIndex(ch, 0, 3);
    dChSel_[ch] = value;
}
std::int32_t clsGraph2::GraphYDiv(int ch) const {
    CheckIndex(ch, 0, 2);
    // The stored value may be fractional: 2.5 reads as 2 and 0.4 as 0. Calculations that need the
    // exact scale must use GraphYDivValue.
    return vb::CLng(graphYDiv_[ch]);
}
void clsGraph2::SetGraphYDiv(int ch, std::int32_t value) {
    CheckIndex(ch, 0, 2);
    graphYDiv_[ch] = value;
}
double clsGraph2::GraphYDivValue(int ch) const {
    CheckIndex(ch, 0, 2);
    return graphYDiv_[ch];
}
void clsGraph2::SetGraphYDivValue(int ch, double value) {
    CheckIndex(ch, 0, 2);
    graphYDiv_[ch] = value;
}
std::int16_t clsGraph2::GraphZeroPos(int index) const {
    CheckIndex(index, 0, 3);
    return graphZeroPos_[index];
}
void clsGraph2::SetGraphZeroPos(int index, std::int16_t value) {
    CheckIndex(index, 0, 3);
    graphZeroPos_[index] = value;
}
const std::string& clsGraph2::Unit(int ch) const {
    CheckIndex(ch, 0, 2);
    return unit_[ch];
}
void clsGraph2::SetUnit(int ch, const std::string& text) {
    CheckIndex(ch, 0, 2);
    unit_[ch] = text;
}

// ---- colours ----

const std::string& clsGraph2::ColorName(int i) const {
    CheckIndex(i, 0, kColorCount - 1);
    return ColorNames()[i];
}
VbColor clsGraph2::ColorRGB(int i) const {
    CheckIndex(i, 0, kColorCount - 1);
    return kColors[i].value;
}
std::int16_t clsGraph2::AChColor(int ch) const {
    CheckIndex(ch, 0, 2);
    return aChColor_[ch];
}
// The colour index is stored unchecked; a value outside the table raises later, when ColorRGB or
// ColorName looks it up.
void clsGraph2::SetAChColor(int ch, std::int16_t index) {
    CheckIndex(ch, 0, 2);
    aChColor_[ch] = index;
}
std::int16_t clsGraph2::DChColor(int ch) const {
    CheckIndex(ch, 0, 3);
    return dChColor_[ch];
}
void clsGraph2::SetDChColor(int ch, std::int16_t index) {
    CheckIndex(ch, 0, 3);
    dChColor_[ch] = index;
}

// ---- cursors ----

bool clsGraph2::KeyInput(int cursor) const {
    CheckIndex(cursor, 0, 1);
    return keyInput_[cursor];
}
void clsGraph2::SetKeyInput(int cursor, bool value) {
    CheckIndex(cursor, 0, 1);
    keyInput_[cursor] = value;
}
std::int32_t clsGraph2::CursorPosH(int cursor) const {
    CheckIndex(cursor, 0, 1);
    return cursorPosH_[cursor];
}
void clsGraph2::SetCursorPosH(int cursor, std::int32_t value) {
    CheckIndex(cursor, 0, 1);
    cursorPosH_[cursor] = value;
}
std::int32_t clsGraph2::CursorPosV(int cursor) const {
    CheckIndex(cursor, 0, 1);
    return cursorPosV_[cursor];
}
void clsGraph2::SetCursorPosV(int cursor, std::int32_t value) {
    CheckIndex(cursor, 0, 1);
    cursorPosV_[cursor] = value;
}
const std::string& clsGraph2::CursorCaption(int i) const {
    CheckIndex(i, 0, 18);
    return cursorCaption_[i];
}
void clsGraph2::SetCursorCaption(int i, const std::string& text) {
    CheckIndex(i, 0, 18);
    cursorCaption_[i] = text;
}

// ---- pictures ----

const forms::Picture& clsGraph2::CurImgData(int i) const {
    CheckIndex(i, 0, 5);
    return curImgData_[i];
}
void clsGraph2::SetCurImgData(int i, const forms::Picture& picture) {
    CheckIndex(i, 0, 5);
    curImgData_[i] = picture;
}
forms::Picture clsGraph2::ButtonImgData(int button, bool state) {
    CheckIndex(button, 0, 1);
    // Fetching a picture of button 0 also decides whether Add_HistData extends the pile-up,
    // because that reads buttonMode_[0].
    buttonMode_[button] = state;
    return buttonImgData_[button][state ? 1 : 0];
}
void clsGraph2::SetButtonImgData(int button, bool state, const forms::Picture& picture) {
    CheckIndex(button, 0, 1);
    buttonImgData_[button][state ? 1 : 0] = picture;
}
bool clsGraph2::ButtonMode(int button) const {
    CheckIndex(button, 0, 1);
    return buttonMode_[button];
}
void clsGraph2::SetButtonMode(int button, bool value) {
    CheckIndex(button, 0, 1);
    buttonMode_[button] = value;
}

// ---- measurement history ----

void clsGraph2::Clear_HistData() {
    // Slot 0 is used by SwapHistoryItem to park the current record, so stored records begin at
    // slot 1.
    nextSlot_ = 1;
    histCurrent_ = 0;
    histCount_ = 0;
    ovWrCount_ = 0;
    // The empty slots share one zero-filled set of arrays sized for the current record.
    SampleArrays empty = RecordArrays(std::max(buffSize_, 0));
    for (auto& slot : history_) {
        slot.count = 0;
        slot.arrays = empty;
        slot.timeBase = 0;
    }
}

std::int32_t clsGraph2::TimeBaseEntry() const {
    if (!display_) return 0;
    // The entry is read through Val, which takes the leading number of the text; a text without
    // one gives 0.
    return vb::CLng(vb::Val(display_->CmbXDivUsbText()));
}

void clsGraph2::Add_HistData() {
    std::int32_t timeBase = TimeBaseEntry();
    // Once all sixteen slots are filled, the next slot is the one with the oldest record, which is
    // replaced.
    HistoryItem& slot = history_[nextSlot_];
    slot.count = buffSize_;
    slot.arrays = rec_;  // shared; a later write to the record copies it first
    slot.timeBase = timeBase;
    if (++nextSlot_ > kHistorySlots) nextSlot_ = 1;
    histCount_ = static_cast<std::int16_t>(std::min(histCount_ + 1, kHistorySlots));
    // Counts the consecutive records added while button 0 is on, up to sixteen. One record added
    // with the button off sets the pile-up back to 0.
    if (buttonMode_[0]) {
        ovWrCount_ = static_cast<std::int16_t>(std::min(ovWrCount_ + 1, kHistorySlots));
    } else {
        ovWrCount_ = 0;
    }
}

// Walks backwards from the newest record, which sits just before nextSlot_, wrapping from slot 1
// to 16. With a full ring and nextSlot_ 3, n = 0 gives slot 2, n = 1 slot 1 and n = 2 slot 16.
int clsGraph2::FindHistorySlot(std::int16_t n) const {
    int k = 0;
    int slot = nextSlot_ - 1;
    if (slot <= 0) slot = kHistorySlots;
    for (int step = 0; step < kHistorySlots; ++step) {
        if (k == n) break;
        if (--slot <= 0) slot = kHistorySlots;
        ++k;
        if (k == histCount_) break;
    }
    return slot;
}

void clsGraph2::Show_HistData(std::int16_t n, GraphWindowView& window, std::int16_t mode) {
    if (histCount_ == 0) {
        // An empty ring shows the current record on the bound window.
        if (display_) DrawGraphBody(*display_, mode, true);
        return;
    }
    int slot = FindHistorySlot(n);
    // The pile-up is drawn when the wanted record belongs to it and it has at least two layers.
    // Which layer is emphasised then follows histCurrent_, not n.
    if (n < ovWrCount_ && ovWrCount_ > 1) {
        DrawOverWrite(window, mode);
        return;
    }
    SwapHistoryItem(slot, window, mode, true);
}

// The drawing code works on the record members, so the slot's record takes their place for the
// duration of the call. Only shared pointers are exchanged, no samples. The slot must not be 0,
// which is overwritten first.
void clsGraph2::SwapHistoryItem(int slot, GraphWindowView& window, std::int16_t mode, bool clear) {
    // Park the current record in the scratch slot, draw the slot's record, put the current back.
    HistoryItem& parked = history_[0];
    std::int32_t timeBase = TimeBaseEntry();
    parked.count = buffSize_;
    parked.arrays = rec_;
    parked.timeBase = timeBase;
    const HistoryItem& shown = history_[slot];
    buffSize_ = shown.count;
    rec_ = shown.arrays;
    // The shared time base and historyPoint_ are not put back afterwards: historyPoint_ keeps
    // naming the slot drawn last, which is the one AChHist reads.
    SampledXDiv = shown.timeBase;
    historyPoint_ = static_cast<std::int16_t>(slot);
    // Restoring in a destructor brings the current record back also when the drawing throws. Slot
    // 0 goes on sharing its arrays, so the next write to the record makes a copy first.
    struct Restore {
        clsGraph2& g;
        ~Restore() {
            g.buffSize_ = g.history_[0].count;
            g.rec_ = g.history_[0].arrays;
        }
    } restore{*this};
    DrawGraphBody(window, mode, clear);
}

void clsGraph2::DrawOverWrite(GraphWindowView& window, std::int16_t mode) {
    if (ovWrCount_ < 2) return;
    int slot = nextSlot_;
    int selected = -1;
    // Goes from newest to oldest and leaves slot on the oldest layer, where the drawing loop
    // starts. With nextSlot_ 3 and four layers it visits 2, 1, 16, 15, and the layers are then
    // drawn as 15, 16, 1, 2. A histCurrent_ of 0 selects the newest.
    for (int i = 1; i <= ovWrCount_; ++i) {
        if (--slot <= 0) slot = kHistorySlots;
        if (i == histCurrent_ + 1) selected = slot;
    }
    // Oldest first, each layer in gray; the first clears the picture.
    for (int i = 1; i <= ovWrCount_; ++i) {
        SwapHistoryItem(slot, window, 4, i == 1);
        if (++slot > kHistorySlots) slot = 1;
    }
    // The selected layer is drawn a second time, in the caller's mode and without clearing, so it
    // lies on top of the gray ones. It also becomes the slot AChHist reads. If histCurrent_ lies
    // outside the pile-up, nothing is selected.
    if (selected != -1) SwapHistoryItem(selected, window, mode, false);
}

double clsGraph2::HistACh(int slot, int ch, double n) const {
    CheckIndex(slot, 0, kHistorySlots);
    if (ch < 0 || ch > 2) return 0.0;
    const auto& a = history_[slot].arrays.ach[ch];
    std::int32_t i = vb::CLng(n);
    // An empty array has to be refused here, because size() - 1 below would wrap around to a huge
    // index.
    if (i < 0 || a.size() == 0) vb::RaiseVbError(vb::VbErrSubscript);
    // Past the slot's own end reads its last element.
    if (static_cast<std::size_t>(i) >= a.size()) return a[a.size() - 1];
    return a[static_cast<std::size_t>(i)];
}

std::int32_t clsGraph2::HistBuffSize(int slot) const {
    CheckIndex(slot, 0, kHistorySlots);
    return history_[slot].count;
}

// The reference points into the ring itself, so its contents change when the slot is written again
// or the history is cleared.
const HistoryItem& clsGraph2::HistoryItemAt(int slot) const {
    CheckIndex(slot, 0, kHistorySlots);
    return history_[slot];
}

}  // namespace twr::graph
