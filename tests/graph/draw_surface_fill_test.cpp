// The filled box and circle of a surface that draws only lines: what they paint and that the
// pen is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "graph/draw_surface.h"
#include "tests/graph/recording_window.h"

namespace twr::graph {
namespace {

TEST(DrawSurfaceFill, BoxCoversEveryColumnWithAThinPenAndRestoresThePen) {
    test::RecordingSurface s(100, 100);
    s.SetDrawWidth(3);
    s.SetForeColor(forms::vbGreen);
    s.FillBox(5, 7, 2, 3, forms::vbRed);  // corners in either order
    std::set<double> columns;
    for (const auto& l : s.lines) {
        EXPECT_EQ(l.color, forms::vbRed);
        EXPECT_EQ(l.width, 1);
        EXPECT_GE(std::min(l.x1, l.x2), 2);
        EXPECT_LE(std::max(l.x1, l.x2), 5);
        EXPECT_GE(std::min(l.y1, l.y2), 3);
        EXPECT_LE(std::max(l.y1, l.y2), 7);
        if (l.x1 == l.x2 && std::abs(l.y2 - l.y1) == 4) columns.insert(l.x1);
    }
    EXPECT_EQ(columns, (std::set<double>{2, 3, 4, 5}));
    EXPECT_EQ(s.DrawWidth(), 3);
    EXPECT_EQ(s.ForeColor(), forms::vbGreen);
}

TEST(DrawSurfaceFill, CircleIsFilledInsideAndOutlinedInThePen) {
    test::RecordingSurface s(100, 100);
    s.SetForeColor(forms::vbBlack);
    s.FillCircle(50, 40, 5, forms::RGB(255, 255, 255));
    int fill = 0, outline = 0;
    for (const auto& l : s.lines) {
        for (const auto& [x, y] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}})
            EXPECT_LE(std::hypot(x - 50, y - 40), 5.75);  // the outline's corners on whole pixels
        if (l.color == forms::RGB(255, 255, 255)) {
            ++fill;
            EXPECT_EQ(l.y1, l.y2);
        } else {
            EXPECT_EQ(l.color, forms::vbBlack);
            ++outline;
        }
    }
    EXPECT_EQ(fill, 11);  // one line per pixel row from y 35 to 45
    EXPECT_GT(outline, 0);
    EXPECT_EQ(s.ForeColor(), forms::vbBlack);
}

}  // namespace
}  // namespace twr::graph
