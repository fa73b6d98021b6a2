#include "comm/wiring.h"

#include "comm/gui/sysmklist_frm.h"

namespace twr::comm {

void Wire() {
    WireLinks();
    RegisterWindows();
}

}  // namespace twr::comm
