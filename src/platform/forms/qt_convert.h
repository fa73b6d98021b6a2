// Conversions between the layer's plain types and Qt's (for the layer's own sources).
#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/forms/twips.h"

namespace twr::forms {

inline QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// A system colour (&H80000000 with the index of the desktop's colour in the low byte) is the
// desktop palette's: 5 window, 8 and 18 texts, every other (0 scroll bars, 15 button face) the
// button colour.
inline QColor SystemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Base);
    case 8: return palette.color(QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    default: return palette.color(QPalette::Button);
    }
}
inline QColor ToQColor(VbColor c) {
    if ((static_cast<std::uint32_t>(c) & 0x80000000U) != 0) return SystemColor(c & 0xFF);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline VbColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace twr::forms
