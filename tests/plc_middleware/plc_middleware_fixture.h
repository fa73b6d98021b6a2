// The middleware tests' fixture: the installation of the own PLC libraries laid out in the test's
// folder (install folder, component folders, registry values) and the module started; the
// recording stand-in of the communication library at hand.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "outside/plc/install.h"
#include "platform/registry/registry.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/registry_values.h"
#include "recording_control.h"
#include "support/twr_fixture.h"

namespace twr::plcmw::test {

class PlcMiddlewareTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        install = tempDir / "plc";
        std::string error;
        ASSERT_EQ(plc::InstallPlcMiddleware(install.string(), (twr::test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
        ModuleStart();
    }
    void TearDown() override {
        ModuleExit();
        TwrFixture::TearDown();
    }

    static LONG SetText(const std::string& key, const std::string& name, const std::string& text) {
        return reg::SetString(reg::Hive::LocalMachine, key, name, text);
    }
    static std::string Component(const char* key) { return std::string(kBaseKey) + "\\" + key; }
    // The registry names the recording library ("reccomm.so"); `present`: its file "reccomm2.so" is
    // in the component folder.
    void NameRecordingLibrary(bool present) {
        ASSERT_EQ(SetText(Component("Communication"), "CommunicationName", "reccomm.so"), ERROR_SUCCESS);
        if (present) PlaceRecordingLibrary();
    }
    void PlaceRecordingLibrary() {
        std::error_code ec;
        std::filesystem::create_symlink(TWR_RECORDING_COMM, install / "Communication" / "reccomm2.so", ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    std::filesystem::path install;
};

}  // namespace twr::plcmw::test
