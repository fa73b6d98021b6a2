// A picture box: a drawing surface that keeps what was drawn (a QImage the size of the control)
// with VB's drawing methods and a user coordinate scale.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/picture.h"

class QImage;

namespace twr::forms {

// Scale modes.
constexpr int vbUser = 0;
constexpr int vbTwips = 1;
constexpr int vbPixels = 3;

// Box argument of Line.
constexpr int kLineOnly = 0;
constexpr int kLineBox = 1;        // "B": rectangle outline
constexpr int kLineBoxFilled = 2;  // "BF": filled rectangle

// Colour argument meaning "the ForeColor".
constexpr VbColor kForeColor = -1;

// A point of a polyline, in scale units.
struct ScalePoint {
    double x;
    double y;
};

class PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~PictureBox() override;

    // Clears to BackColor and moves CurrentX/CurrentY to the scale's origin.
    void Cls();
    void PSet(double x, double y, VbColor color = kForeColor);
    // Colour of the point, or -1 outside the surface.
    VbColor Point(double x, double y) const;
    void Line(double x1, double y1, double x2, double y2, VbColor color = kForeColor, int box = kLineOnly);
    // Radius in units of the horizontal scale; filled with FillColor when FillStyle is 0.
    void Circle(double x, double y, double radius, VbColor color = kForeColor);
    // Draws text with its top-left corner at CurrentX/CurrentY. With newLine CurrentX returns to
    // ScaleLeft and CurrentY moves one text line down; otherwise CurrentX moves past the text.
    void Print(const std::string& text, bool newLine = true);
    // Size of a text in scale units (the height carries the sign of ScaleHeight, so adding it to
    // CurrentY always moves down the surface).
    double TextWidth(const std::string& text) const;
    double TextHeight(const std::string& text) const;
    // Draws an image into the rectangle (x, y, width, height) in scale units.
    void PaintPicture(const QImage& image, double x, double y, double width, double height);

    // Batch drawing, for a graph redraw of many lines: between BeginBatch and EndBatch every
    // Cls, Line and Polyline paints with one painter and the control repaints once, at the end.
    // Batches nest; the outermost EndBatch finishes.
    void BeginBatch();
    void EndBatch();
    // Lines joining the points in order, with the pen of Line (DrawWidth, DrawStyle).
    void Polyline(std::span<const ScalePoint> points, VbColor color = kForeColor);

    double CurrentX = 0;
    double CurrentY = 0;

    VbColor BackColor() const override;
    void SetBackColor(VbColor color) override;  // also clears the surface
    VbColor ForeColor() const override;
    void SetForeColor(VbColor color) override;
    int DrawWidth() const;
    void SetDrawWidth(int pixels);
    int DrawStyle() const;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 transparent
    void SetDrawStyle(int style);
    int FillStyle() const;  // 0 solid, 1 transparent
    void SetFillStyle(int style);
    VbColor FillColor() const;
    void SetFillColor(VbColor color);

    // Coordinate system: by default twips with the origin at the top-left corner. A user scale
    // (Scale or setting one of the four values) keeps its values when the control is resized.
    int ScaleMode() const;
    void SetScaleMode(int mode);
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    void SetScaleLeft(double value);
    void SetScaleTop(double value);
    void SetScaleWidth(double value);
    void SetScaleHeight(double value);
    // (x1, y1) becomes the top-left corner and (x2, y2) the bottom-right one.
    void Scale(double x1, double y1, double x2, double y2);
    // Back to the default twips scale.
    void ResetScale();
    // Pixel position of a point given in scale units.
    double ToPixelX(double x) const;
    double ToPixelY(double y) const;

    // The picture shown at the top left (VB's Picture property); a default handle shows none.
    // Setting it clears what was drawn.
    const Picture& ShownPicture() const { return picture_; }
    void SetPicture(const Picture& picture);

    // What has been drawn.
    const QImage& Image() const;
    void Refresh();

    // Mouse events with the position in scale units; button 1 left, 2 right, 4 middle.
    std::function<void(int button, int shift, double x, double y)> MouseDown;
    std::function<void(int button, int shift, double x, double y)> MouseMove;
    std::function<void(int button, int shift, double x, double y)> MouseUp;
    std::function<void()> Click;
    // Files dropped on the box (their paths), while it accepts drops (SetDropEnabled).
    void SetDropEnabled(bool enabled);
    bool DropEnabled() const;
    std::function<void(const std::vector<std::string>& paths)> OLEDragDrop;

protected:
    void Moved() override { Resized(); }

private:
    friend class SurfaceWidget;
    void Resized();
    void DetachForPixels();
    struct State;
    std::unique_ptr<State> s_;
    Picture picture_;
};

}  // namespace twr::forms
