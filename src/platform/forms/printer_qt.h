// Between the plain printer settings and QPrinter (for the layer's sources).
#pragma once
#include <QPrinter>

#include "platform/forms/ui.h"

namespace twr::forms {

void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings);
PrinterSettings ReadPrinterSettings(const QPrinter& printer, const PrinterSettings& previous);

}  // namespace twr::forms
