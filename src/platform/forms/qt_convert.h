// Conversions between the layer's plain types and Qt's (for the layer's own sources).
#pragma once
#include <QColor>
#include <QString>
#include <string>

#include "platform/forms/twips.h"

namespace twr::forms {

inline QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// The theme's colour of a system colour (IsSystemColor); black without an application.
QColor SystemQColor(VbColor c);
inline QColor ToQColor(VbColor c) {
    if (IsSystemColor(c)) return SystemQColor(c);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline VbColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace twr::forms
