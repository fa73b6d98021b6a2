#include "platform/forms/line_printer.h"

#include <stdexcept>
#include <utility>

namespace twr::forms {

namespace {
LinePrinterFactory& Factory() {
    static LinePrinterFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<LinePrinter> MakeLinePrinter() {
    if (!Factory()) throw std::logic_error("no printer is installed");
    return Factory()();
}

LinePrinterFactory SetLinePrinterFactory(LinePrinterFactory factory) { return std::exchange(Factory(), std::move(factory)); }

}  // namespace twr::forms
