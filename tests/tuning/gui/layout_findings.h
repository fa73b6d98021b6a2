// The layout check of the tuning windows' tests.
#pragma once
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "support/form_layout.h"

namespace twr::tuning {

// What a person would see wrong: two visible labels or buttons with a text that overlap, or a
// caption wider than its control.
inline std::vector<std::string> LayoutFindings(forms::Form& form) {
    // Findings come out in a fixed order: per control in the form's order, then the overlapping
    // pairs, then the readability findings.
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        if (!w || !w->isVisibleTo(form.Window())) continue;
        auto* label = qobject_cast<QLabel*>(w);
        // A label with blank text and no filled background shows nothing of its own, so it may lie
        // over other controls without a finding.
        if (label && label->text().trimmed().isEmpty() && !label->autoFillBackground()) continue;
        shown.push_back(c);
        // geometry() is in the parent's coordinates, so the parent's rect() is the matching frame.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            findings.push_back(c->QualifiedName() + " reaches past its window");
        if (label && !label->text().trimmed().isEmpty()) {
            if (auto face = test::FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
            const QFontMetrics fm(label->font());
            // The height has three pixels of slack: a 16 pixel font passes in 13 pixels and is
            // reported in 12. The width has none.
            if (fm.horizontalAdvance(label->text()) > label->contentsRect().width() ||
                fm.height() > label->contentsRect().height() + 3)
                findings.push_back(c->QualifiedName() + " cuts \"" + label->text().toStdString() + "\"");
        }
    }
    // Starting j at i + 1 reports each pair once. Controls that merely touch, such as 0 to 9 and
    // 10 to 19, do not intersect.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->Widget()->geometry().intersects(shown[j]->Widget()->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
    for (std::string& f : test::ReadabilityFindings(form)) findings.push_back(std::move(f));
    return findings;
}

}  // namespace twr::tuning
