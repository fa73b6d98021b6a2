/*
 * Answers true without looking at the name whenever HostStartMode is 0.
 */
#include "app/gui/window_in_host_mode.h"

#include "app/start_state.h"
#include "platform/forms/form.h"

namespace twr::app {

bool IsFormOpenInHostMode(const std::string& name) {
    if (HostStartMode == 0) return true;
    return forms::FindLoadedForm(name) != nullptr;
}

}  // namespace twr::app
