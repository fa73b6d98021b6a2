// The layout check of a window test, container by container: the visible text controls of one
// container that overlap, reach out of it, cut their caption, or draw it in another face than
// the one the windows are laid out for; and over the whole window (ReadabilityFindings, which the
// window folders' own checks add too): a control outside the window's visible area, a button or
// tab with neither caption nor picture, a caption too close in colour to its background.
#pragma once
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTabWidget>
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

// The colour a widget's text stands on: its own background where it paints one, else that of
// the first container that does, else its window's.
inline QColor DrawnBackground(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow() || qobject_cast<const QPushButton*>(p))
            return p->palette().color(p->backgroundRole());
    return QColor(Qt::white);
}

// The least perceived contrast of any text.
inline constexpr double kLeastTextContrast = 45;

inline std::vector<std::string> ReadabilityFindings(forms::Form& form) {
    std::vector<std::string> findings;
    QWidget* top = form.Widget();
    // A page laid out for printing is never shown: only a window on the screen has a visible area.
    const bool onScreen = form.Window()->isVisible();
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        if (!w || w == top || !w->isVisibleTo(form.Window()) || !top->isAncestorOf(w)) continue;
        // Wholly inside every container it stands in, up to the window's client area.
        const QRect own(w->mapTo(top, QPoint(0, 0)), w->size());
        QRect shown = own;
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            shown &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
        shown &= top->rect();
        if (onScreen && shown != own)
            findings.push_back(c->QualifiedName() + " lies partly outside the window's visible area");
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().trimmed().isEmpty() && button->icon().isNull())
                findings.push_back(c->QualifiedName() + " is a blank button");
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->tabText(i).trimmed().isEmpty() && tabs->tabIcon(i).isNull())
                    findings.push_back(c->QualifiedName() + " tab " + std::to_string(i) + " has no caption");
        }
        const bool captioned = qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
                               qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
        // A disabled caption is dimmed on purpose.
        if (captioned && w->isEnabled() && c->Caption().find_first_not_of(' ') != std::string::npos) {
            const QColor text = w->palette().color(w->foregroundRole());
            if (PerceivedContrast(text, DrawnBackground(w)) < kLeastTextContrast)
                findings.push_back(c->QualifiedName() + " \"" + c->Caption() + "\" is hard to read in " +
                                   text.name().toStdString() + " on " + DrawnBackground(w).name().toStdString());
        }
        // A caption of several lines, wrapped as the label wraps it, within the label's height.
        if (auto* label = qobject_cast<QLabel*>(w);
            label && !label->text().isEmpty() && label->textFormat() != Qt::RichText) {
            const QFontMetrics fm(label->font());
            const QRect needed = fm.boundingRect(
                label->contentsRect(), (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft, label->text());
            if (needed.height() > fm.height() + 1 && needed.height() > label->contentsRect().height())
                findings.push_back(c->QualifiedName() + " cuts its lines \"" + c->Caption() + "\"");
        }
    }
    return findings;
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
        // A push button's caption has its frame's few pixels each side; a check box's and an
        // option's also have the indicator.
        const int room = qobject_cast<QLabel*>(w)        ? w->contentsRect().width()
                         : qobject_cast<QPushButton*>(w) ? w->width() - 8
                                                         : w->width() - 24;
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
    for (std::string& f : ReadabilityFindings(form)) findings.push_back(std::move(f));
    return findings;
}

}  // namespace twr::test
