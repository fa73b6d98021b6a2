#include "monitor/gui/monitor_window.h"

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

MonitorWindow::MonitorWindow(std::string name, std::string textKey, int textCount, std::int16_t lookSize)
    : forms::Form(std::move(name), forms::FormKind::MdiChild),
      texts(static_cast<std::size_t>(textCount + 1)),
      textKey_(std::move(textKey)),
      lookSize_(lookSize) {
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
}

bool MonitorWindow::LoadPattern() {
    UnloadRequested = Activated = CloseRequested = false;
    app::CommLost = false;
    app::ApplyFormLook(*this, lookSize_);
    std::fill(texts.begin(), texts.end(), std::string());
    if (app::LoadFormTexts(texts, textKey_) == 0) {
        UnloadRequested = true;
        return false;
    }
    return true;
}

bool MonitorWindow::FirstActivation() {
    if (UnloadRequested) {
        Unload();
        return false;
    }
    return !Activated;
}

bool MonitorWindow::TickMayRun() {
    if (!app::CommLost) return true;
    StopTimer();
    Unload();
    return false;
}

bool MonitorWindow::Checked(LONG code) {
    if (code == -1) return true;  // success without a warning
    return comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0) != 0;
}

void MonitorWindow::LoseLink() {
    app::CommLost = true;
    StopTimer();
    Unload();
}

void MonitorWindow::Trap(const vb::VbError& error) { app::ReportRunTimeError(error); }

void MonitorWindow::UnloadPattern() {
    StopTimer();
    CloseRequested = true;
    app::EmptyHandler(*this);
}

void MonitorWindow::StartTimer(int milliseconds) {
    Timer1->SetInterval(milliseconds);
    Timer1->SetEnabled(true);
}

void MonitorWindow::StopTimer() { Timer1->SetEnabled(false); }

}  // namespace twr::monitor
