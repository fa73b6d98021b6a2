// twr_plc_install: lays out the PLC middleware's install folder and writes its registry values
// into the registry store ($TWR_REGISTRY or the per-user default).
//   twr_plc_install --install DIR --libraries DIR
#include <cstdio>
#include <string>

#include "outside/plc/install.h"

int main(int argc, char** argv) {
    std::string install, libraries;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--install")
            install = argv[i + 1];
        else if (a == "--libraries")
            libraries = argv[i + 1];
        else
            install.clear(), i = argc;
    }
    if (install.empty() || libraries.empty() || argc != 5) {
        std::fprintf(stderr, "usage: twr_plc_install --install DIR --libraries DIR\n");
        return 2;
    }
    std::string error;
    const LONG r = twr::plc::InstallPlcMiddleware(install, libraries, &error);
    if (r != ERROR_SUCCESS) {
        std::fprintf(stderr, "twr_plc_install: %s (error %d)\n", error.c_str(), static_cast<int>(r));
        return 1;
    }
    return 0;
}
