// Whether a window may go on working: outside a host start always; in a host start only while a
// window of that name is loaded (the host may have closed it).
#pragma once
#include <string>

namespace twr::app {

bool IsFormOpenInHostMode(const std::string& name);

}  // namespace twr::app
