// The fixture of the inverter server's tests: the operator-terminal fixture (COM started,
// TerminalLinkObject registered, the simulated USB bus) and on demand the simulated inverter
// (station 0, small description) alone on a pseudo-terminal mapped as COM port 3, the log key of
// TesselInv pointing at the test's folder with the switches the test sets, and the server
// libraries of the build tree with their entry points.
#pragma once
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "inverter/trace_writer.h"
#include "outside/terminal/terminal_fixture.h"

namespace twr::test {

class InverterFixture : public TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        logFolder = tempDir / "invlog";
        std::filesystem::create_directories(logFolder);
    }

    // The inverter alone on COM port 3 (19200 baud, 2 stop bits, CR).
    void AttachSerial() {
        line = std::make_unique<invsim::SerialAttachment>();
        line->Add(invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json"), 0);
        ASSERT_TRUE(line->Start());
        ASSERT_EQ(
            reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", line->DevicePath()),
            0);
    }
    std::string Inverter(const std::string& command) { return line->Control(command); }

    // The log key of TesselInv: the test's folder and the three switches (read when the process's
    // trace writer is created).
    void SetLogKey(DWORD trace, DWORD writePacket, DWORD readPacket) {
        using reg::Hive;
        ASSERT_EQ(reg::SetString(Hive::LocalMachine, inverter::kTsInvLogKey, "InstallPath", logFolder.string() + "/"),
                  0);
        ASSERT_EQ(reg::SetDword(Hive::LocalMachine, inverter::kTsInvLogKey, "LogTrace", trace), 0);
        ASSERT_EQ(reg::SetDword(Hive::LocalMachine, inverter::kTsInvLogKey, "LogWritePacket", writePacket), 0);
        ASSERT_EQ(reg::SetDword(Hive::LocalMachine, inverter::kTsInvLogKey, "LogReadPacket", readPacket), 0);
    }
    std::filesystem::path TraceFile() const { return logFolder / "TesselInv_T.LOG"; }
    std::filesystem::path PacketFile() const { return logFolder / "TesselInv_P.LOG"; }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::string LibraryPath(const std::string& name) {
        return (BuildDir() / "lib" / ("lib" + name + ".so")).string();
    }
    // An entry point of a server library of the build tree (the same handle the COM layer gets).
    template <class F>
    static F* Entry(const std::string& library, const char* symbol) {
        void* h = dlopen(LibraryPath(library).c_str(), RTLD_NOW);
        EXPECT_NE(h, nullptr) << dlerror();
        void* f = h ? dlsym(h, symbol) : nullptr;
        EXPECT_NE(f, nullptr) << symbol;
        return reinterpret_cast<F*>(f);
    }

    std::filesystem::path logFolder;
};

}  // namespace twr::test
