#include "advgs/wiring.h"

#include "advgs/gui/hea_forms.h"
#include "monitor/hooks.h"

namespace twr::advgs {

void Wire() { monitor::Hooks().isHeaFormOpen = IsHeaFormOpen; }

}  // namespace twr::advgs
