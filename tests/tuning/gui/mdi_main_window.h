// The main window of the tuning window tests: its client area holds the windows under test, shown
// and active, so that a click on one of them activates it as it does for a person.
#pragma once
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <memory>

#include "platform/forms/form.h"

namespace twr::test {

class MdiMainWindow {
public:
    MdiMainWindow() : main_(std::make_unique<QMainWindow>()), area_(new QMdiArea) {
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    ~MdiMainWindow() { forms::SetMdiArea(nullptr); }
    MdiMainWindow(const MdiMainWindow&) = delete;
    MdiMainWindow& operator=(const MdiMainWindow&) = delete;

private:
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_;  // owned by the main window
};

}  // namespace twr::test
