// clsGraph3: the operating points, motor values, scales, colours and cursors of a torque
// characteristic view, and what is computed from them (cursor coordinates, largest values, the
// automatic vertical scale).
#include "graph/cls_graph3.h"

#include <cmath>
#include <new>

#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr double kLargestStep = 900000;

// Both bounds are inclusive. The check has to come before the element access in each accessor,
// because operator[] on the fixed arrays checks nothing itself.
void ClsGraph3CheckIndex(int i, int low, int high) {
    if (i < low || i > high) vb::RaiseVbError(vb::VbErrSubscript);
}

// A whole number, halves to even, that must fit 32 bits (VbError 6 otherwise).
std::int32_t Coordinate(double value) {
    // The test is negated so that NaN, which fails both comparisons, raises as well; casting such
    // a value to an integer would be undefined. 2147483647.5 is refused because it would round up
    // to 2147483648.
    if (!(value > -2147483648.5 && value < 2147483647.5)) vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int32_t>(std::nearbyint(value));
}

}  // namespace

clsGraph3::clsGraph3() {
    // One zero element per channel lets ACh, GetGraphMax and SampleUpperBound work before the
    // first SetBuffSize, since they read a.back(), a[0] or size() - 1 without testing for an empty
    // vector.
    for (auto& a : ach_) a.assign(1, 0.0);
}

// Only the bindings and channel colours are set; samples, scales and cursors keep their values.
// The pointers are stored as given and not owned, so the windows must outlive their use here.
void clsGraph3::Init(GraphWindowView* display, GraphPrintView* print, GraphCursorView* cursor,
                     const std::string& kindText, std::int16_t mode) {
    display_ = display;
    print_ = print;
    cursor_ = cursor;
    kindText_ = kindText;
    windowMode_ = mode;
    aChColor_ = {8, 1, 3};
}

// ---- recording ----

double clsGraph3::ACh(int ch, double n) const {
    if (ch < 0 || ch > 2) return 0.0;
    const auto& a = ach_[static_cast<std::size_t>(ch)];
    const double i = std::nearbyint(n);
    // NaN needs its own test because it is not less than 0. An index of -0.4 rounds to -0, passes,
    // and reads sample 0.
    if (std::isnan(i) || i < 0) vb::RaiseVbError(vb::VbErrSubscript);
    // Past the end reads the last element (the arrays are 1000 longer than the recording).
    if (i >= static_cast<double>(a.size())) return a.back();
    return a[static_cast<std::size_t>(i)];
}

void clsGraph3::SetACh(int ch, double n, double value) {
    if (ch < 0 || ch > 2) return;
    auto& a = ach_[static_cast<std::size_t>(ch)];
    const double i = std::nearbyint(n);
    // Unlike a read, a write gets no fallback to the last element: after SetBuffSize(500) index
    // 1499 is accepted and 1500 raises.
    if (!(i >= 0 && i < static_cast<double>(a.size()))) vb::RaiseVbError(vb::VbErrSubscript);
    a[static_cast<std::size_t>(i)] = value;
}

void clsGraph3::SetBuffSize(std::int32_t count) {
    if (count >= 0) {
        const std::size_t size = static_cast<std::size_t>(count) + 1000;
        try {
            // The new arrays are built aside and moved in only when all three exist, so a failed
            // allocation leaves the old samples and the old count in place.
            std::array<std::vector<double>, 3> fresh;
            for (auto& a : fresh) a.assign(size, 0.0);
            ach_ = std::move(fresh);
        } catch (const std::bad_alloc&) {
            throw vb::VbError(vb::VbErrOutOfMemory);
        }
    }
    // A negative count lands here with the arrays untouched; the loops over samples and HScrollMax
    // then treat it as no recording.
    buffSize_ = count;
}

std::int16_t clsGraph3::HScrollMax() const {
    if (buffSize_ <= 0) return 0;
    if (timeDiv_ == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    // Ten divisions are visible at once. A TimeSum of 3000 at 200 per division gives 15 + 1 - 10 =
    // 6; a TimeSum of 1000 gives -4, as nothing clamps the result at 0.
    const double v = vb::Int(timeSum_ / timeDiv_) + 1 - 10;
    if (!(v >= -32768 && v <= 32767)) vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int16_t>(v);
}

// ---- channels and scales ----

std::int16_t clsGraph3::AChSel(int ch) const {
    ClsGraph3CheckIndex(ch, 0, 2);
    return aChSel_[ch];
}
void clsGraph3::SetAChSel(int ch, std::int16_t value) {
    ClsGraph3CheckIndex(ch, 0, 2);
    aChSel_[ch] = value;
}
std::int32_t clsGraph3::GraphYDiv(int ch) const {
    ClsGraph3CheckIndex(ch, 0, 2);
    return vb::CLng(graphYDiv_[ch]);
}
void clsGraph3::SetGraphYDiv(int ch, std::int32_t value) {
    ClsGraph3CheckIndex(ch, 0, 2);
    graphYDiv_[ch] = value;
}
double clsGraph3::GraphYDivValue(int ch) const {
    ClsGraph3CheckIndex(ch, 0, 2);
    // The unrounded scale, which is also what UpdateCpos divides by; a scale of 0.4 reads as 0
    // through GraphYDiv but is still usable there.
    return graphYDiv_[ch];
}
std::int16_t clsGraph3::GraphZeroPos(int index) const {
    ClsGraph3CheckIndex(index, 0, 3);
    return graphZeroPos_[index];
}
void clsGraph3::SetGraphZeroPos(int index, std::int16_t value) {
    ClsGraph3CheckIndex(index, 0, 3);
    graphZeroPos_[index] = value;
}
const std::string& clsGraph3::Unit(int ch) const {
    ClsGraph3CheckIndex(ch, 0, 2);
    return unit_[ch];
}
void clsGraph3::SetUnit(int ch, const std::string& text) {
    ClsGraph3CheckIndex(ch, 0, 2);
    unit_[ch] = text;
}

// ---- colours ----

const std::string& clsGraph3::ColorName(int n) const {
    ClsGraph3CheckIndex(n, 0, kColorCount - 1);
    return colorName_[n];
}
void clsGraph3::SetColorName(int n, const std::string& name) {
    ClsGraph3CheckIndex(n, 0, kColorCount - 1);
    colorName_[n] = name;
}
VbColor clsGraph3::ColorRGB(int n) const {
    ClsGraph3CheckIndex(n, 0, kColorCount - 1);
    return colorRGB_[n];
}
void clsGraph3::SetColorRGB(int n, VbColor rgb) {
    ClsGraph3CheckIndex(n, 0, kColorCount - 1);
    colorRGB_[n] = rgb;
}
std::int16_t clsGraph3::AChColor(int ch) const {
    ClsGraph3CheckIndex(ch, 0, 2);
    return aChColor_[ch];
}
void clsGraph3::SetAChColor(int ch, std::int16_t index) {
    ClsGraph3CheckIndex(ch, 0, 2);
    // The colour index is stored unchecked; one outside the table raises only when AChColorRGB or
    // AChColorName looks it up.
    aChColor_[ch] = index;
}

// ---- cursors ----

bool clsGraph3::KeyInput(int n) const {
    ClsGraph3CheckIndex(n, 0, 3);
    return keyInput_[n];
}
void clsGraph3::SetKeyInput(int n, bool value) {
    ClsGraph3CheckIndex(n, 0, 3);
    keyInput_[n] = value;
}
std::int32_t clsGraph3::CursorPos(int n) const {
    ClsGraph3CheckIndex(n, 0, 1);
    return cursorPos_[n];
}
void clsGraph3::SetCursorPos(int n, std::int32_t value) {
    ClsGraph3CheckIndex(n, 0, 1);
    // Stored without a range check, and the picture coordinates stay as they were until UpdateCpos
    // runs. There a negative index raises, while one past the end takes the last element.
    cursorPos_[n] = value;
}
std::int32_t clsGraph3::CursorPosH(int n) const {
    ClsGraph3CheckIndex(n, 0, 1);
    return cursorPosH_[n];
}
void clsGraph3::SetCursorPosH(int n, std::int32_t value) {
    ClsGraph3CheckIndex(n, 0, 1);
    cursorPosH_[n] = value;
}
std::int32_t clsGraph3::CursorPosV(int n) const {
    ClsGraph3CheckIndex(n, 0, 1);
    return cursorPosV_[n];
}
void clsGraph3::SetCursorPosV(int n, std::int32_t value) {
    ClsGraph3CheckIndex(n, 0, 1);
    cursorPosV_[n] = value;
}
const std::string& clsGraph3::CursorCaption(int n) const {
    ClsGraph3CheckIndex(n, 0, 21);
    return cursorCaption_[n];
}
void clsGraph3::SetCursorCaption(int n, const std::string& text) {
    ClsGraph3CheckIndex(n, 0, 21);
    cursorCaption_[n] = text;
}

// ---- pictures ----

const forms::Picture& clsGraph3::CurImgData(int n) const {
    ClsGraph3CheckIndex(n, 0, 5);
    return curImgData_[n];
}
void clsGraph3::SetCurImgData(int n, const forms::Picture& picture) {
    ClsGraph3CheckIndex(n, 0, 5);
    curImgData_[n] = picture;
}
forms::Picture clsGraph3::ButtonImgData(int n, bool on) {
    ClsGraph3CheckIndex(n, 0, 1);
    // Fetching a picture changes state, which is why this method is not const; ButtonMode asks for
    // the state without altering it.
    buttonMode_[n] = on;
    return buttonImgData_[n][on ? 1 : 0];
}
void clsGraph3::SetButtonImgData(int n, bool on, const forms::Picture& picture) {
    ClsGraph3CheckIndex(n, 0, 1);
    buttonImgData_[n][on ? 1 : 0] = picture;
}
bool clsGraph3::ButtonMode(int n) const {
    ClsGraph3CheckIndex(n, 0, 1);
    return buttonMode_[n];
}
void clsGraph3::SetButtonMode(int n, bool value) {
    ClsGraph3CheckIndex(n, 0, 1);
    buttonMode_[n] = value;
}

// ---- computations ----

void clsGraph3::InitCpos(GraphWindowView& display) {
    display_ = &display;
    cursorPos_[0] = 0;
    // Integer halving puts cursor B on sample 3 of 7; with a single sample both cursors share
    // sample 0.
    cursorPos_[1] = buffSize_ > 0 ? buffSize_ / 2 : 0;
    UpdateCpos(display);
}

void clsGraph3::UpdateCpos(GraphWindowView& display) {
    display_ = &display;
    DrawSurface& pic = display.PicGraph();
    const double w = pic.ScaleWidth(), h = pic.ScaleHeight();
    // The cursor cross lies on the plotted point: speed and torque without their signs.
    for (int n = 0; n < 2; ++n) {
        const double s = std::fabs(ACh(0, cursorPos_[n]));
        // Floating-point division by zero would give infinity or NaN instead of an error, so it is
        // tested explicitly. The sample is read first, so a negative cursor index is reported
        // ahead of a zero scale.
        if (timeDiv_ == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
        const double div = static_cast<double>(timeDiv_);
        // The width spans ten divisions. With 200 per division, scroll position 2, width 1000 and
        // speed 1400, this is (1400 - 400) * 1000 / 2000 = 500. A point scrolled out to the left
        // gets a negative coordinate; nothing is clipped.
        cursorPosH_[n] = Coordinate((s - div * graphXPos_) * w / (div * 10));
    }
    for (int n = 0; n < 2; ++n) {
        const double t = std::fabs(ACh(1, cursorPos_[n]));
        if (graphYDiv_[0] == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
        // Picture coordinates grow downwards, hence the subtraction from the height. At height 400
        // and 50 per division, a torque of 150 gives 400 - 150 * 400 / 500 = 280.
        cursorPosV_[n] = Coordinate(h - t * h / (graphYDiv_[0] * 10));
    }
}

double clsGraph3::GetGraphMax(std::int16_t ch) const {
    // Channel 2 is answered before the index check, which would otherwise reject it.
    if (ch == 2) return 0.0;
    ClsGraph3CheckIndex(ch, 0, 1);
    const auto& a = ach_[static_cast<std::size_t>(ch)];
    double top = a[0];
    if (aChSel_[ch] == -1) return top;
    // Limits the scan to the recorded samples, leaving out the 1000 spare elements, whose zeros
    // would otherwise win over an all-negative recording.
    const std::size_t n = buffSize_ > 0 ? std::min<std::size_t>(static_cast<std::size_t>(buffSize_), a.size()) : 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] > top) top = a[i];
    return top;
}

double clsGraph3::ScaleStepFor(double top) {
    // About 1.2 times the largest value over the ten divisions, rounded half to even.
    const double d = std::nearbyint(top * 1.2 / 10 + 0.9);
    double step = 1;
    if (d > 10)
        step = std::ceil(d / 5) * 5;
    else if (d > 5)
        step = 10;
    else if (d > 2)
        step = 5;
    else if (d > 1)
        step = 2;
    // An infinite top ends at this cap. A NaN top fails all the comparisons above and leaves the
    // step at 1.
    if (!(step <= kLargestStep)) step = kLargestStep;
    return step;
}

void clsGraph3::OptimazeGraph() {
    if (aChSel_[1] != -1) {
        // The zero line of the drawing is always the bottom edge: the scale is fitted to the
        // largest magnitude of all samples, sample 0 included, and at least the motor's maximum.
        const auto& a = ach_[1];
        double top = std::fabs(a[0]);
        const std::size_t n = buffSize_ > 0 ? std::min<std::size_t>(static_cast<std::size_t>(buffSize_), a.size()) : 0;
        for (std::size_t i = 1; i < n; ++i) {
            const double v = std::fabs(a[i]);
            if (v > top) top = v;
        }
        // Keeps the motor's maximum current level within the scale even when the recorded torque
        // is small.
        if (top < maxCurrent_) top = maxCurrent_;
        // The text must be written before BtnGraph(0), which takes the scale back from that
        // control.
        if (display_) display_->SetCmbYDivText(0, vb::CStr(ScaleStepFor(top)));
        BtnGraph(0);
    }
    DrawGraph();
    // Comes last so that the read-out follows the new scale; it is skipped when no cursor window
    // is bound.
    if (cursorBtn_ && cursor_) cursor_->CursorRecalc(2);
}

}  // namespace twr::graph
