#pragma once
// The set-up shared by the benchmarks that run the program's own path: an installation of their
// own in a temporary folder, with the servers of the build tree registered and COM started.
#include <filesystem>
#include <functional>

namespace twr::bench {

class TempInstallation {
public:
    // Makes the folder, points the registry at a store inside it, keeps the simulated amplifier's
    // state off the disk, copies the build's data folder (aged, as an installed one is) and lets
    // `prepare` change the copy before the installation values are written and the servers
    // registered. Any failure aborts: a benchmark without its installation measures nothing.
    explicit TempInstallation(const std::function<void(const std::filesystem::path& data)>& prepare = {});
    // Ends COM and removes the folder; whatever the benchmark holds of COM is released before.
    ~TempInstallation();
    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    // The program's start as far as the benchmarks need it: the copied data folder as the program's,
    // online, the online (USB, station 0) and offline links of the model with `systemCode` opened
    // and the current connection chosen.
    void OpenProgramLink(long systemCode) const;

    std::filesystem::path dir;   // the temporary folder
    std::filesystem::path data;  // the copied data folder
};

}  // namespace twr::bench
