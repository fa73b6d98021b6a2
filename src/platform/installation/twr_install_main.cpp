// twr_install: writes the installation values and the machine-wide default settings into the
// registry store ($TWR_REGISTRY or the per-user default), or removes them.
//   twr_install --data DIR --log DIR [--language US|JP] [--font NAME] [--user-corp TEXT]
//               [--user-name TEXT] [--product-id TEXT]
//   twr_install --remove
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/installation/installation.h"
#include "platform/registry/registry.h"

namespace {

int Usage() {
    std::cerr << "Usage: twr_install --data DIR --log DIR [--language US|JP] [--font NAME]\n"
                 "                   [--user-corp TEXT] [--user-name TEXT] [--product-id TEXT]\n"
                 "       twr_install --remove\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    twr::install::InstallationSettings s;
    // Set before the arguments are parsed, so --user-name overrides it.
    if (const char* user = std::getenv("USER")) s.userName = user;
    bool remove = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument whatever it looks like and advances i past it. In "--data
        // --log x" the data folder becomes "--log", and "x" is then rejected as an unknown option.
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--data") ok = next(s.dataFolder);
        else if (a == "--log") ok = next(s.logFolder);
        else if (a == "--language") ok = next(s.language);
        else if (a == "--font") ok = next(s.fontName);
        else if (a == "--user-corp") ok = next(s.userCorp);
        else if (a == "--user-name") ok = next(s.userName);
        else if (a == "--product-id") ok = next(s.productId);
        else if (a == "--remove") remove = true;
        else ok = false;
        // Parsing ends before anything is touched, so a bad argument stops the run even when
        // --remove came earlier.
        if (!ok) return Usage();
    }
    // Removal takes precedence: other options given with it are parsed but ignored, and no folders
    // are required.
    if (remove) {
        LONG r = twr::install::RemoveInstallation();
        if (r != ERROR_SUCCESS) {
            std::cerr << "twr_install: cannot remove the installation from " << twr::reg::StorePath() << " (error "
                      << r << ")\n";
            return 1;
        }
        return 0;
    }
    if (s.dataFolder.empty() || s.logFolder.empty()) return Usage();
    if (s.language != "US" && s.language != "JP") {
        std::cerr << "twr_install: --language must be US or JP\n";
        return 1;
    }
    // The data folder must already exist, whereas the log folder is created below. That happens
    // only after the other checks, so arguments they reject leave no new folder behind.
    if (!std::filesystem::is_directory(s.dataFolder)) {
        std::cerr << "twr_install: data folder " << s.dataFolder << " does not exist\n";
        return 1;
    }
    std::error_code ec;
    // An existing log folder is not an error. A folder created here remains if the registry write
    // then fails.
    std::filesystem::create_directories(s.logFolder, ec);
    if (ec) {
        std::cerr << "twr_install: cannot create the log folder " << s.logFolder << ": " << ec.message() << "\n";
        return 1;
    }
    // The version and both default sections have no option, so they are written with the struct's
    // initial values.
    LONG r = twr::install::WriteInstallation(s);
    if (r != ERROR_SUCCESS) {
        std::cerr << "twr_install: cannot write the installation into " << twr::reg::StorePath() << " (error " << r
                  << ")\n";
        return 1;
    }
    return 0;
}
