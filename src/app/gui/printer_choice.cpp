#include "app/gui/printer_choice.h"

#include "platform/forms/printing.h"
#include "platform/forms/ui.h"

namespace twr::app {

std::int16_t GetOsKind() { return 2; }

std::int16_t ChoosePrinter(forms::Form* /*owner*/, std::int32_t flags) {
    const std::optional<forms::PrinterSettings> chosen = forms::CurrentUi().PrintDialog(forms::CurrentPrinter(), flags);
    if (!chosen) return 0;
    forms::CurrentPrinter() = *chosen;
    return 1;
}

}  // namespace twr::app
