// The layout check of a window test, container by container: the visible text controls of one
// container that overlap, reach out of it, or cut their caption.
#pragma once
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::test {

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
