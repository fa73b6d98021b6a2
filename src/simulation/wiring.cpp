#include "simulation/wiring.h"

#include "simulation/gui/msimu_frm.h"

namespace twr::simulation {

void Wire() { RegisterWindows(); }

}  // namespace twr::simulation
