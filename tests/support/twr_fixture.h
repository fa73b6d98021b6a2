// The fixture every test starts from: its own temporary folder, registry and data folder.
#pragma once
#include <filesystem>
#include <gtest/gtest.h>

namespace twr::test {

class TwrFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path tempDir;      // removed after the test
    std::filesystem::path registryFile; // $TWR_REGISTRY points here
    std::filesystem::path dataDir;      // a copy of data/, the installation's data folder
};

// Folder of the build tree (for programs and libraries the tests start or load).
std::filesystem::path BuildDir();

}  // namespace twr::test
