// The operating-system kind and the choice of the printer before a print.
#pragma once
#include <cstdint>

namespace twr::forms {
class Form;
}

namespace twr::app {

// 0 for the older Windows family, otherwise the NT family (1 to 4 by version). This program
// always runs on a system of the NT kind: 2.
std::int16_t GetOsKind();

// The print dialog in its set-up form (flags 64): the printer, orientation and copies the user
// confirmed (or the PDF file) become the program's current printer. 0 when cancelled, 1 when a
// printer was chosen.
std::int16_t ChoosePrinter(forms::Form* owner, std::int32_t flags);

}  // namespace twr::app
