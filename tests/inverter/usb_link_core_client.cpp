// A client of the USB transport in a process of its own: loads UsbLinkCore, opens the first device
// of a vendor and product id, runs the transfers its arguments name and prints what it received.
//   usb_link_core_client LIBRARY VENDOR PRODUCT [send HEX | receive LENGTH] ...
// Exit code 0 when every step succeeded.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "inverter/usb_link_core.h"
#include "outside/usbkit/bus_link.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: usb_link_core_client LIBRARY VENDOR PRODUCT [send HEX | receive LENGTH] ...\n";
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << dlerror() << "\n";
        return 1;
    }
    const auto init = reinterpret_cast<decltype(&UsbInit)>(dlsym(library, "UsbInit"));
    const auto uninit = reinterpret_cast<decltype(&UsbUninit)>(dlsym(library, "UsbUninit"));
    const auto scan = reinterpret_cast<decltype(&UsbScanDevice)>(dlsym(library, "UsbScanDevice"));
    const auto open = reinterpret_cast<decltype(&UsbOpen)>(dlsym(library, "UsbOpen"));
    const auto close = reinterpret_cast<decltype(&UsbClose)>(dlsym(library, "UsbClose"));
    const auto send = reinterpret_cast<decltype(&UsbSend)>(dlsym(library, "UsbSend"));
    const auto receive = reinterpret_cast<decltype(&UsbReceive)>(dlsym(library, "UsbReceive"));
    std::int32_t context = 0, device = 0;
    UsbScanResult found{};
    UsbPipeTable pipes{};
    if (!init(std::atoi(argv[2]), std::atoi(argv[3]), &context) || !scan(context, &found) ||
        !open(context, static_cast<std::int32_t>(found.uniqueId[0]), 0, 0, 0, &pipes, &device)) {
        std::cerr << "no device\n";
        return 1;
    }
    std::int32_t in = 0, out = 0;
    for (std::uint32_t k = 0; k < pipes.count; ++k)
        (pipes.direction[k] == twr::usbkit::kPipeIn ? in : out) = static_cast<std::int32_t>(pipes.number[k]);
    int result = 0;
    for (int k = 4; k + 1 < argc && result == 0; k += 2) {
        const std::string verb = argv[k];
        if (verb == "send") {
            std::string bytes;
            if (!twr::usbkit::FromHex(argv[k + 1], bytes) ||
                !send(device, out, bytes.data(), static_cast<std::int32_t>(bytes.size()), 2000))
                result = 1;
        } else if (verb == "receive") {
            std::string buffer(static_cast<std::size_t>(std::atoi(argv[k + 1])), '\0');
            std::int32_t got = 0;
            if (!receive(device, in, buffer.data(), static_cast<std::int32_t>(buffer.size()), &got, 2000)) {
                result = 1;
            } else {
                std::cout << twr::usbkit::ToHex(buffer.data(), static_cast<std::size_t>(got)) << "\n";
            }
        } else {
            result = 2;
        }
    }
    close(context, device);
    uninit(context);
    dlclose(library);
    return result;
}
