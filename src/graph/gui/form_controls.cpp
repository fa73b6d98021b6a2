/*
 * Carries out the named-control interface on a form: each method looks its control up by name and
 * index, then reads or writes one property. Positions pass through two helpers that convert
 * between the twips of the forms layer and the pixels of the interface. A missing control, or one
 * of the wrong type, raises the subscript error, so the methods never work on a null pointer.
 */
#include "graph/gui/form_controls.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {
// Keeps the fraction: at 15 twips per pixel, 100 twips give 6.67 pixels.
double FormControlsPx(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }
// Rounds to the nearest twip, so a position read with FormControlsPx and written back unchanged
// returns to the same twip value.
int FormControlsTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
}  // namespace

forms::Control& FormControls::Find(const std::string& name, int index) const {
    forms::Control* c = form_.FindControl(name, index);
    if (!c) vb::RaiseVbError(vb::VbErrSubscript);
    return *c;
}

// The inner call has no template argument and T can't be deduced, so it picks the untyped Find and
// doesn't call itself.
template <class T>
T& FormControls::Find(const std::string& name, int index) const {
    T* c = dynamic_cast<T*>(&Find(name, index));
    if (!c) vb::RaiseVbError(vb::VbErrSubscript);
    return *c;
}

std::string FormControls::Caption(const std::string& name, int index) const { return Find(name, index).Caption(); }

void FormControls::SetCaption(const std::string& name, int index, const std::string& text) {
    Find(name, index).SetCaption(text);
}

// Only option buttons have a value here; another kind of control raises the error in Find.
bool FormControls::Value(const std::string& name, int index) const {
    return Find<forms::OptionButton>(name, index).Value();
}

void FormControls::SetValue(const std::string& name, int index, bool value) {
    Find<forms::OptionButton>(name, index).SetValue(value);
}

bool FormControls::Visible(const std::string& name, int index) const { return Find(name, index).Visible(); }

void FormControls::SetVisible(const std::string& name, int index, bool visible) {
    Find(name, index).SetVisible(visible);
}

ControlBox FormControls::Box(const std::string& name, int index) const {
    const forms::Control& c = Find(name, index);
    return {FormControlsPx(c.Left()), FormControlsPx(c.Top()), FormControlsPx(c.Width()), FormControlsPx(c.Height())};
}

void FormControls::SetLeft(const std::string& name, int index, double left) {
    Find(name, index).SetLeft(FormControlsTw(left));
}
void FormControls::SetTop(const std::string& name, int index, double top) {
    Find(name, index).SetTop(FormControlsTw(top));
}

void FormControls::LinePoints(const std::string& name, int index, double& x1, double& y1, double& x2,
                              double& y2) const {
    // A line is described by its two end points, not by a box, so the control has to be a
    // LineShape.
    const auto& line = Find<forms::LineShape>(name, index);
    x1 = FormControlsPx(line.X1());
    y1 = FormControlsPx(line.Y1());
    x2 = FormControlsPx(line.X2());
    y2 = FormControlsPx(line.Y2());
}

void FormControls::SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) {
    Find<forms::LineShape>(name, index)
        .SetPoints(FormControlsTw(x1), FormControlsTw(y1), FormControlsTw(x2), FormControlsTw(y2));
}

forms::Picture FormControls::Picture(const std::string& name, int index) const {
    forms::Control& c = Find(name, index);
    // Two kinds of control carry a picture: a command button hands out its own, a picture box has
    // its image wrapped in a new Picture.
    if (auto* button = dynamic_cast<forms::CommandButton*>(&c)) return button->ButtonPicture();
    if (auto* box = dynamic_cast<forms::PictureBox*>(&c)) return forms::Picture::FromImage(box->Image());
    vb::RaiseVbError(vb::VbErrSubscript);
}

void FormControls::SetPicture(const std::string& name, int index, const forms::Picture& picture) {
    forms::Control& c = Find(name, index);
    if (auto* button = dynamic_cast<forms::CommandButton*>(&c)) {
        button->SetPicture(picture);
        return;
    }
    auto* box = dynamic_cast<forms::PictureBox*>(&c);
    if (!box) vb::RaiseVbError(vb::VbErrSubscript);
    // Clearing comes first, so a null picture leaves the box empty and a smaller picture leaves no
    // remains of the one before.
    box->Cls();
    if (!picture.IsNull()) {
        // The picture at its own size from the top left corner, as a picture box shows one.
        const QImage& image = picture.Image();
        // Converts image pixels to the box's own scale units: with a ScaleWidth of 1000 on a box
        // 200 pixels wide, an image of 50 pixels gets a width of 250. The lower limit of 1 keeps a
        // box without width from dividing by zero.
        const double w = box->ScaleWidth() * image.width() / std::max(1.0, FormControlsPx(box->Width()));
        const double h = box->ScaleHeight() * image.height() / std::max(1.0, FormControlsPx(box->Height()));
        box->PaintPicture(image, box->ScaleLeft(), box->ScaleTop(), w, h);
    }
}

}  // namespace twr::graph
