// The choice of the printer and its settings before a print, and the hidden host window of the
// common file and printer dialogs.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/forms/form.h"
#include "platform/forms/ui.h"

namespace twr::app {

// The system print dialog (flags 64: its set-up form) over the program's current printer. On
// confirmation the chosen device becomes the current printer (its name compared without regard to
// case with the installed printers, the last match wins) and the copies, duplex, orientation,
// paper size, print quality and zoom are set each on its own; a value the printer cannot take
// keeps the earlier one. 1 when confirmed, 0 when cancelled.
std::int16_t ChoosePrinter(forms::Form* window, std::int32_t flags);

// The printer dialog of the hidden host window cmddialo_frm (loaded when needed): on
// confirmation the current printer takes the copies and the orientation, 0 is returned and the
// host window stays loaded. On cancel or failure the host window is unloaded and -1 returned.
std::int16_t ShowPrinterSetup(std::int32_t flags);

// The hidden host window of the common dialogs: loaded by the main window, by the file dialogs
// and by the printer set-up; it stays out of sight at -500, -500 (500 x 500 twips).
class cmddialo_frm final : public forms::Form {
public:
    cmddialo_frm();

    // The printer dialog with the given flags over the current printer; nothing when cancelled.
    std::optional<forms::PrinterSettings> ShowPrinter(std::int32_t flags);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::app
