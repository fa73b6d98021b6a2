#include "params/wiring.h"

#include "params/gui/paracopy_frm.h"
#include "params/gui/paramet_frm.h"
#include "params/gui/prcnv_frm.h"
#include "params/host_words.h"

namespace twr::params {

void Wire() {
    WireHostWords();
    RegisterWindows();
    RegisterParamCopy();
    RegisterConversionWindows();
}

}  // namespace twr::params
