// The layout check of a window test, container by container: the visible text controls of one
// container that overlap, reach out of it, cut their caption, or draw it in another face than
// the one the windows are laid out for.
#pragma once
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QWidget>
#include <cmath>

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::test {

// The face a font draws in, by the name its font file gives itself (the PostScript name of the
// font's "name" table: "DejaVuSans", "DejaVuSans-Bold"), whatever family and style name a
// fontconfig set-up files it under; empty when the file names none.
inline std::string DrawnFace(const QFont& font) {
    static QHash<QString, std::string> known;
    const QString key = font.key();
    if (auto at = known.constFind(key); at != known.constEnd()) return *at;
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    auto word = [&table](qsizetype at) {
        return at + 2 <= table.size()
                   ? (static_cast<unsigned char>(table[at]) << 8) | static_cast<unsigned char>(table[at + 1])
                   : -1;
    };
    std::string face;
    const int count = word(2), strings = word(4);
    for (int i = 0; i < count && face.empty(); ++i) {
        const qsizetype record = 6 + 12 * i;
        const int platform = word(record), nameId = word(record + 6), length = word(record + 8);
        const qsizetype offset = strings + word(record + 10);
        if (nameId != 6 || length < 0 || offset + length > table.size()) continue;
        // Unicode and Windows names are UTF-16 (big-endian), Macintosh ones single bytes.
        const bool wide = platform == 0 || platform == 3;
        for (qsizetype b = wide ? 1 : 0; b < length; b += wide ? 2 : 1) face += table[offset + b];
    }
    known.insert(key, face);
    return face;
}

// The face every window is laid out for: DejaVu Sans, its Book face or, for a bold font, its Bold.
inline std::optional<std::string> FaceFinding(const std::string& control, const QFont& font) {
    const std::string wanted = font.bold() ? "DejaVuSans-Bold" : "DejaVuSans";
    const std::string drawn = DrawnFace(font);
    if (drawn == wanted) return std::nullopt;
    return control + " is drawn in " + (drawn.empty() ? "a face without a name" : drawn) + ", not " + wanted;
}

// The perceptual lightness contrast of a text on its background (APCA, 0.0.98G): about 40 for
// black on pure red, 70 for white on it; text of a window's size needs 60 or more to read well,
// 45 is the least for any text. The sign is dropped (dark on light or light on dark alike).
inline double PerceivedContrast(const QColor& text, const QColor& background) {
    const auto luminance = [](const QColor& c) {
        double y = 0.2126729 * std::pow(c.redF(), 2.4) + 0.7151522 * std::pow(c.greenF(), 2.4) +
                   0.0721750 * std::pow(c.blueF(), 2.4);
        return y < 0.022 ? y + std::pow(0.022 - y, 1.414) : y;
    };
    const double yt = luminance(text), yb = luminance(background);
    if (std::abs(yb - yt) < 0.0005) return 0;
    const double s =
        yb > yt ? (std::pow(yb, 0.56) - std::pow(yt, 0.57)) * 1.14 : (std::pow(yb, 0.65) - std::pow(yt, 0.62)) * 1.14;
    if (std::abs(s) < 0.1) return 0;
    return (std::abs(s) - 0.027) * 100;
}

inline std::vector<std::string> FormLayoutFindings(forms::Form& form) {
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        if (!w || !w->isVisibleTo(form.Window()) || c->Caption().empty()) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w) && !qobject_cast<QRadioButton*>(w) &&
            !qobject_cast<QCheckBox*>(w))
            continue;
        shown.push_back(c);
        if (!w->parentWidget()->rect().contains(w->geometry())) findings.push_back(c->QualifiedName() + " reaches out");
        if (auto face = FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
        const QFontMetrics fm(w->font());
        const int room = qobject_cast<QLabel*>(w) ? w->contentsRect().width() : w->width() - 24;
        if (fm.horizontalAdvance(QString::fromStdString(c->Caption())) > room)
            findings.push_back(c->QualifiedName() + " cuts \"" + c->Caption() + "\"");
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i]->Widget();
            QWidget* b = shown[j]->Widget();
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
        }
    return findings;
}

}  // namespace twr::test
