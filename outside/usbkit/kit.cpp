#include "outside/usbkit/kit.h"

#include "outside/usbkit/libusb_kit.h"
#include "outside/usbkit/simulated_kit.h"
#include "platform/registry/registry.h"

namespace twr::usbkit {

Driver OpenDriver() {
    Driver driver;
    std::string backend = "libusb";
    std::string value;
    if (reg::GetString(reg::Hive::LocalMachine, KitKey, KitBackendValue, value) == 0) backend = value;
    if (backend == "simulated") {
        auto kit = std::make_unique<SimulatedKit>();
        if (kit->Open(driver.version, driver.versionText, driver.reason)) driver.kit = std::move(kit);
    } else if (backend == "libusb") {
        driver.kit = OpenLibusbKit(driver.version, driver.versionText, driver.reason);
    } else {
        driver.reason = "unknown USB kit backend \"" + backend + "\"";
    }
    if (driver.kit) {
        driver.name = backend;
    } else {
        driver.version = 0;
        driver.versionText.clear();
    }
    return driver;
}

}  // namespace twr::usbkit
