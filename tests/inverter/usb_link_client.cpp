// A second process on the USB link: loads UsbLink, opens a station and reads one parameter again
// and again; prints "ok N", N the reads whose answer carried that parameter's number.
//   usb_link_client LIBRARY PRODUCT STATION PARAMETER(4 hex digits) COUNT
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "inverter/usb_link.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: usb_link_client LIBRARY PRODUCT STATION PARAMETER COUNT\n";
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << dlerror() << "\n";
        return 1;
    }
    const auto open = reinterpret_cast<decltype(&UsbLinkOpen)>(dlsym(library, "UsbLinkOpen"));
    const auto close = reinterpret_cast<decltype(&UsbLinkClose)>(dlsym(library, "UsbLinkClose"));
    const auto read = reinterpret_cast<decltype(&UsbLinkRead)>(dlsym(library, "UsbLinkRead"));
    const int station = std::atoi(argv[3]);
    std::int32_t handle = 0, error = 0;
    if (!open(std::atoi(argv[2]), station, 0, 2000, &handle, &error)) {
        std::cerr << "open: " << error << "\n";
        return 1;
    }
    char stationText[3];
    std::snprintf(stationText, sizeof stationText, "%02X",
                  static_cast<unsigned>((station == 9999 ? 0 : station) + 100));
    const std::string parameter = argv[4];
    int matched = 0;
    for (int k = 0, n = std::atoi(argv[5]); k < n; ++k) {
        char answer[12];
        if (read(handle, 1, stationText, parameter.c_str(), "", 0, answer, sizeof answer, &error) &&
            std::string(answer, 4) == parameter)
            ++matched;
    }
    close(handle, &error);
    std::cout << "ok " << matched << "\n";
    dlclose(library);
    return 0;
}
