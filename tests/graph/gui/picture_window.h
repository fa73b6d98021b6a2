// A graph window for tests: the two pictures are real picture boxes (1000 x 500 and 60 x 500
// pixels), everything else plain members.
#pragma once
#include <array>
#include <map>
#include <string>

#include "graph/graph_view.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"

class QColor;

namespace twr::test {

// Pixels of a length in twips (15 twips a pixel).
inline double Px(int twips) { return twips / 15.0; }
// A picture of 8 x 8 pixels of one colour.
forms::Picture Solid(QColor color);

class PictureWindow : public forms::Form, public graph::GraphWindowView {
public:
    PictureWindow();

    graph::DrawSurface& PicGraph() override { return graphSurface; }
    graph::DrawSurface& PicScale() override { return scaleSurface; }
    std::string CmbYDivText(int ch) const override { return yDivText[ch]; }
    bool CmbYDivEnabled(int ch) const override { return yDivEnabled[ch]; }
    std::string CmbXDivUsbText() const override { return xDivUsbText; }
    std::string CmbXDivUsbFirstItem() const override { return xDivUsbFirstItem; }
    double TriggerMarkWidth() const override { return markWidth; }
    void SetTriggerMarkLeft(double left) override { markLeft = left; }
    void SetTriggerMarkVisible(bool visible) override { markVisible = visible; }
    void SetSamplingCaption(const std::string& caption) override { sampling = caption; }
    void SetTickCaption(int ch, int k, const std::string& caption) override { ticks[ch][k] = caption; }
    void SetChannelLabelColor(graph::ChannelLabel label, int index, graph::VbColor color) override {
        labelColors[{label, index}] = color;
    }

    // Colour of a pixel of a picture.
    QColor GraphPixel(int x, int y) const;
    QColor ScalePixel(int x, int y) const;

    forms::PictureBox PicGraphBox{*this, "PicGraph"};
    forms::PictureBox PicScaleBox{*this, "PicScale"};
    graph::PictureBoxSurface graphSurface{PicGraphBox};
    graph::PictureBoxSurface scaleSurface{PicScaleBox};

    std::array<std::string, 3> yDivText{"100", "100", "100"};
    std::array<bool, 3> yDivEnabled{true, true, true};
    std::string xDivUsbText = "1";
    std::string xDivUsbFirstItem = "1";
    double markWidth = 10;
    double markLeft = -999;
    int markVisible = -1;  // -1: never set
    std::string sampling;
    std::array<std::array<std::string, 11>, 3> ticks;
    std::map<std::pair<graph::ChannelLabel, int>, graph::VbColor> labelColors;
};

}  // namespace twr::test
