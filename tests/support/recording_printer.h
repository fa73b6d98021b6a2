// A line printer for tests that records what a print routine draws: every text with its page,
// position and font size, every line and box outline, the page breaks and the documents sent.
// Lines are as high as their font in twips (20 twips a point), the printable area is 11,000 by
// 16,000 twips unless a test sets it; a line past the bottom starts a new page, as on paper. A
// failing record makes the document's end fail as a printer does.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/line_printer.h"
#include "platform/text/vb_error.h"

namespace twr::test {

struct PrintRecord {
    struct Text {
        int page = 0;
        int x = 0;  // -1: right after the text before it
        int y = 0;
        double fontSize = 0;
        std::string text;
    };
    struct Stroke {
        int page = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 0;
        bool box = false;
        bool operator==(const Stroke&) const = default;
    };
    std::vector<Text> texts;
    std::vector<Stroke> strokes;
    int pages = 1;  // pages begun in the document in progress or the last one
    int documents = 0;
    std::string fontName;
    double fontSize = 0;
    int width = 11000;
    int height = 16000;
    bool failing = false;  // EndDoc raises the printer error, as a printer that fails does

    // The texts of a page line by line (by height, each line in the order printed), each
    // "x:text" joined by " / ".
    std::vector<std::string> Rows(int page) const {
        std::map<int, std::vector<const Text*>> rows;
        for (const Text& t : texts)
            if (t.page == page) rows[t.y].push_back(&t);
        std::vector<std::string> out;
        for (const auto& [y, row] : rows) {
            std::string line;
            for (const Text* t : row) line += (line.empty() ? "" : " / ") + std::to_string(t->x) + ":" + t->text;
            out.push_back(line);
        }
        return out;
    }
    // The first text of a page that equals `text`, or nullptr.
    const Text* Find(int page, const std::string& text) const {
        for (const Text& t : texts)
            if (t.page == page && t.text == text) return &t;
        return nullptr;
    }
};

class RecordingPrinter final : public forms::LinePrinter {
public:
    explicit RecordingPrinter(PrintRecord& r) : r_(r) { r_.pages = 1; }
    void SetFontName(const std::string& name) override { r_.fontName = name; }
    void SetFontSize(double points) override { r_.fontSize = points; }
    void SetCurrentX(int twips) override { x_ = twips; }
    int CurrentY() const override { return y_; }
    void SetCurrentY(int twips) override { y_ = twips; }
    int PrintableWidth() const override { return r_.width; }
    void Print(const std::string& text, bool endLine) override {
        const int height = static_cast<int>(std::lround(r_.fontSize * 20));
        if (lineHeight_ == 0 && y_ > 0 && y_ + height > r_.height) {
            ++r_.pages;
            y_ = 0;
        }
        r_.texts.push_back({r_.pages - 1, x_, y_, r_.fontSize, text});
        lineHeight_ = std::max(lineHeight_, height);
        x_ = -1;
        if (endLine) {
            y_ += lineHeight_;
            lineHeight_ = 0;
            x_ = 0;
        }
    }
    void DrawLine(int x1, int y1, int x2, int y2, int width) override {
        r_.strokes.push_back({r_.pages - 1, x1, y1, x2, y2, width, false});
    }
    void DrawBox(int x1, int y1, int x2, int y2, int width) override {
        r_.strokes.push_back({r_.pages - 1, x1, y1, x2, y2, width, true});
    }
    void NewPage() override {
        ++r_.pages;
        x_ = y_ = lineHeight_ = 0;
    }
    void EndDoc() override {
        if (r_.failing) throw vb::VbError(482, "Printer error");
        ++r_.documents;
    }

private:
    PrintRecord& r_;
    int x_ = 0;
    int y_ = 0;
    int lineHeight_ = 0;
};

}  // namespace twr::test
