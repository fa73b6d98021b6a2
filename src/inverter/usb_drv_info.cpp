// The shared library UsbDrvInfo: the version number of the USB kit's driver. The driver is opened
// at the first call (the static objects of the layers below are made only after a load-time
// constructor would run) and closed when the library is unloaded.
#include <memory>

#include "inverter/usb_link_core.h"
#include "platform/registry/registry.h"

namespace {

struct Opened {
    twr::usbkit::Driver driver = twr::usbkit::OpenDriver();
    ~Opened() {
        driver = {};
        twr::reg::CloseStore();  // the library's connection to the registry goes with it
    }
};

}  // namespace

extern "C" std::int32_t UsbVersion(std::int32_t* version) {
    static const Opened opened;
    if (!opened.driver.kit) return 0;
    if (version != nullptr) *version = static_cast<std::int32_t>(opened.driver.version);
    return 1;
}
