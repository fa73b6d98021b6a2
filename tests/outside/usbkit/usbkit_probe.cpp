// usbkit_probe VENDOR PRODUCT: opens the kit the registry names, follows the devices of the ids
// for 500 ms and prints their unique ids in arrival order on one line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/usbkit/kit.h"

namespace {
std::mutex mutex;
std::vector<std::uint32_t> ids;
void OnAttach(const twr::usbkit::DeviceInfo& d, void*) {
    std::lock_guard lock(mutex);
    ids.push_back(d.uniqueId);
}
void OnDetach(const twr::usbkit::DeviceInfo&, void*) {}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    twr::usbkit::Driver driver = twr::usbkit::OpenDriver();
    if (!driver.kit) {
        std::fprintf(stderr, "%s\n", driver.reason.c_str());
        return 1;
    }
    const auto layer = driver.kit->UsbLayerInit(static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 0)),
                                                static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0)), OnAttach,
                                                OnDetach, nullptr);
    if (layer == 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    driver.kit->UsbLayerUninit(layer);
    std::lock_guard lock(mutex);
    for (std::size_t k = 0; k < ids.size(); ++k) std::printf("%s%u", k ? " " : "", ids[k]);
    std::printf("\n");
    return 0;
}
