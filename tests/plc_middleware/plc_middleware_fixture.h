// The middleware tests' fixture: the installation of the own PLC libraries laid out in the test's
// folder (install folder, component folders, registry values) and the module started; the
// recording stand-in of the communication library at hand.
#pragma once
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "outside/plc/install.h"
#include "platform/registry/registry.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/registry_values.h"
#include "support/twr_fixture.h"

namespace twr::plcmw::test {

// The recording library's controls, reached through this process's own handle of it.
class Recording {
public:
    Recording() {
        module_ = dlopen(TWR_RECORDING_COMM, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module_, nullptr) << dlerror();
        calls_ = reinterpret_cast<const char* (*)()>(Symbol("PlcRecordingCalls"));
        clear_ = reinterpret_cast<void (*)()>(Symbol("PlcRecordingClear"));
        setResult_ = reinterpret_cast<void (*)(std::int32_t)>(Symbol("PlcRecordingSetResult"));
        setHandle_ = reinterpret_cast<void (*)(std::uint32_t)>(Symbol("PlcRecordingSetHandle"));
        setShape_ = reinterpret_cast<void (*)(const char*, int, int)>(Symbol("PlcRecordingSetShape"));
        Clear();
    }
    ~Recording() {
        if (module_) dlclose(module_);
    }
    std::string Calls() const { return calls_ ? calls_() : "(no library)"; }
    void Clear() {
        if (clear_) clear_();
    }
    void SetResult(std::int32_t code) { setResult_(code); }
    void SetHandle(std::uint32_t handle) { setHandle_(handle); }
    // Argument `index` (0 the handle) of `entry` recorded as the text it points at.
    void RecordText(const char* entry, int index) { setShape_(entry, index, -1); }
    // ... or as the `count` bytes it points at.
    void RecordBytes(const char* entry, int index, int count) { setShape_(entry, index, count); }

private:
    void* Symbol(const char* name) { return module_ ? dlsym(module_, name) : nullptr; }
    void* module_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setResult_)(std::int32_t) = nullptr;
    void (*setHandle_)(std::uint32_t) = nullptr;
    void (*setShape_)(const char*, int, int) = nullptr;
};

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
