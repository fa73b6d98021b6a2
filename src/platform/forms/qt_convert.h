// Conversions between the layer's plain types and Qt's (for the layer's own sources).
#pragma once
#include <QColor>
#include <QFont>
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

// The font in the named face: the family's upright face of normal width at the font's weight
// (its Book or its Bold), whatever further faces of the family the machine has (condensed,
// light or oblique ones, as a Debian desktop's fonts-dejavu-extra brings). An empty name is the
// program's own face: Qt would take the first family it knows.
QFont WithFace(QFont font, const std::string& face);

}  // namespace twr::forms
