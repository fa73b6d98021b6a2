// The fixture every test starts from: the state of every library the program links back to a
// fresh process's (the list of state resets, platform/state/state_resets.h), its own temporary
// folder, registry and data folder, and the installation values written into that registry (data folder = the copy
// below, work folder = a log folder in the temporary folder, language "US", machine-wide default settings).
#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#ifdef TWR_HAVE_INSTALLATION
#include "platform/installation/installation.h"
#endif

namespace twr::test {

class TwrFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path tempDir;       // removed after the test
    std::filesystem::path registryFile;  // $TWR_REGISTRY points here
    std::filesystem::path dataDir;       // a copy of data/, the installation's data folder
    std::filesystem::path logDir;        // the installation's work (log) folder, created empty
    std::filesystem::path namedDir;      // $TWR_NAMED_DIR: the test's own named objects
#ifdef TWR_HAVE_INSTALLATION
    // What SetUp wrote; a test may change it and call twr::install::WriteInstallation again.
    twr::install::InstallationSettings installation;
#endif
};

// Folder of the build tree (for programs and libraries the tests start or load).
std::filesystem::path BuildDir();

// Runs a program to its end with the test's environment (so with its $TWR_REGISTRY) and
// collects what it wrote. exitCode is -1 when it could not start or did not exit normally.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace twr::test
