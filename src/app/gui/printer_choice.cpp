/*
 * Runs the print dialog over the one current printer record, which is changed in place through the
 * reference that forms::CurrentPrinter returns. ChoosePrinter takes over the device and the
 * settings, ShowPrinterSetup only copies and orientation, asked through a hidden window. Both pass
 * the numbers through the same range checks, so one refused value does not hold up the others. A
 * result of 0 means cancelled from the first and confirmed from the second.
 */
#include "app/gui/printer_choice.h"

#include <cctype>
#include <string>

#include "app/gui/form_look.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

std::string Upper(std::string text) {
    // The cast matters for bytes above 127: where char is signed they are negative, and toupper is
    // not defined for them.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The device name as the dialog returns it: up to its first NUL.
std::string DeviceNameOf(const std::string& name) { return name.substr(0, name.find('\0')); }

// The values a printer takes; anything else is refused and the earlier value stays.
bool CopiesAccepted(int v) { return v >= 1 && v <= 9999; }
bool DuplexAccepted(int v) { return v >= 1 && v <= 3; }
bool OrientationAccepted(int v) { return v == 1 || v == 2; }
bool PaperSizeAccepted(int v) { return v >= 1; }
// For example, 600 and -4 are taken, while 0 and -5 keep the earlier quality.
bool PrintQualityAccepted(int v) { return (v >= -4 && v <= -1) || v > 0; }
bool ZoomAccepted(int v) { return v >= 1 && v <= 10000; }

void SetIfAccepted(int& target, int value, bool (*accepted)(int)) {
    if (accepted(value)) target = value;
}

}  // namespace

std::int16_t ChoosePrinter(forms::Form* /*window*/, std::int32_t flags) {
    forms::PrinterSettings& current = forms::CurrentPrinter();
    const std::optional<forms::PrinterSettings> chosen = forms::CurrentUi().PrintDialog(current, flags);
    if (!chosen) return 0;

    const std::string chosenName = Upper(DeviceNameOf(chosen->deviceName));
    if (current.deviceName != chosenName) {
        // The name is stored in its installed spelling, not in the upper-case form used for
        // comparing. With no match the device, driver and port all stay, but the settings below
        // are still taken from the dialog.
        for (const std::string& installed : forms::InstalledPrinters()) {
            if (Upper(installed) != chosenName) continue;
            current.deviceName = installed;
            current.driverName = chosen->driverName;
            current.port = chosen->port;
        }
    }
    SetIfAccepted(current.copies, chosen->copies, CopiesAccepted);
    SetIfAccepted(current.duplex, chosen->duplex, DuplexAccepted);
    SetIfAccepted(current.orientation, chosen->orientation, OrientationAccepted);
    SetIfAccepted(current.paperSize, chosen->paperSize, PaperSizeAccepted);
    SetIfAccepted(current.printQuality, chosen->printQuality, PrintQualityAccepted);
    SetIfAccepted(current.zoom, chosen->zoom, ZoomAccepted);
    // Printing to a PDF file is this system's form of "print to file".
    current.outputFile = chosen->outputFile;
    return 1;
}

std::int16_t ShowPrinterSetup(std::int32_t flags) {
    // The cast gives null for a form of another class as well. This error and one from Load arise
    // before the try block, so they reach the caller and do not count as a cancel.
    auto* host = dynamic_cast<cmddialo_frm*>(forms::FormInstance("cmddialo_frm"));
    if (!host) vb::RaiseVbError(vb::VbErrObjectNotSet);
    host->Load();
    try {
        host->Hide();
        const std::optional<forms::PrinterSettings> chosen = host->ShowPrinter(flags);
        if (chosen) {
            forms::PrinterSettings& current = forms::CurrentPrinter();
            SetIfAccepted(current.copies, chosen->copies, CopiesAccepted);
            SetIfAccepted(current.orientation, chosen->orientation, OrientationAccepted);
            return 0;
        }
    } catch (const std::exception&) {
        // A failed dialog counts as a cancel.
    }
    host->Unload();
    return -1;
}

cmddialo_frm::cmddialo_frm() : Form("cmddialo_frm", forms::FormKind::Dialog) {}

std::optional<forms::PrinterSettings> cmddialo_frm::ShowPrinter(std::int32_t flags) {
    return forms::CurrentUi().PrintDialog(forms::CurrentPrinter(), flags);
}

void cmddialo_frm::Form_Load() { Move(-500, -500, 500, 500); }

void cmddialo_frm::Form_Unload(int& /*cancel*/) { EmptyHandler(*this); }

}  // namespace twr::app
