#include "support/twr_fixture.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace twr::test {

std::filesystem::path BuildDir() {
    if (const char* b = std::getenv("TWR_BUILD_DIR")) return b;
    return TWR_BINARY_DIR;
}

void TwrFixture::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "twr-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tempDir = tmpl;
    registryFile = tempDir / "registry.db";
    setenv("TWR_REGISTRY", registryFile.c_str(), 1);
    dataDir = tempDir / "data";
    std::filesystem::copy(TWR_SOURCE_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
}

void TwrFixture::TearDown() {
    unsetenv("TWR_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

}  // namespace twr::test
