// The set-up the tests of the communication object share, as a client meets the server: TesselPc
// registered with regsvr, the own PLC libraries installed in the test's folder, CTlCommunication
// created through CoCreateInstance and opened against a simulated PLC of this process, or against
// the recording stand-ins of the communication library and the code converter where the exact
// arguments matter. The test does not link the middleware: the server's own copy is the one in
// the process.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/install.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/registry.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "support/twr_fixture.h"

namespace twr::plcmw::test {

class TesselPcFixture : public twr::test::TwrFixture {
protected:
    static constexpr const char* kBase = "SOFTWARE\\KORVANE\\PlexaTessel";
    static constexpr std::int32_t kNetwork = 100;  // the model's loopback network

    void SetUp() override {
        TwrFixture::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        install = tempDir / "plc";
        std::string error;
        ASSERT_EQ(plc::InstallPlcMiddleware(install.string(), (twr::test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
        auto r = twr::test::RunProgram(
            twr::test::BuildDir() / "bin" / "regsvr",
            {"-s", std::filesystem::canonical(twr::test::BuildDir() / "lib" / "libTesselPc.so").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void TearDown() override {
        comm.Reset();
        simulator.reset();
        CoFreeUnusedLibraries();  // the server goes, so the next test's server reads its registry anew
        CoUninitialize();
        TwrFixture::TearDown();
    }

    // A new communication object, made once the registry names the libraries it is to load.
    com::ComPtr<ICTlCommunication10> Create() {
        com::ComPtr<ICTlCommunication10> made;
        EXPECT_EQ(CoCreateInstance(CommunicationClsid(), nullptr, CLSCTX_INPROC_SERVER, ICTlCommunication10::kIid,
                                   made.OutVoid()),
                  S_OK);
        return made;
    }
    // A stepped PLC "plc1" of `cpuType`; `adjust` changes its description first.
    plc::SimulatedPlc* StartPlc(std::uint32_t cpuType, const std::function<void(plc::PlcConfig&)>& adjust = {}) {
        simulator = std::make_unique<plc::Simulator>();
        plc::PlcConfig c;
        c.name = "plc1";
        c.cpuType = cpuType;
        c.stepped = true;
        if (adjust) adjust(c);
        std::string error;
        EXPECT_TRUE(simulator->Add(c, error)) << error;
        plc = simulator->Find("plc1");
        return plc;
    }
    // The stepped PLCs of the shipped sample description (the ones scripts/run --devices serves);
    // `plc` is its "plc1".
    void StartSamplePlcs() {
        simulator = std::make_unique<plc::Simulator>();
        for (plc::PlcConfig& c : plc::LoadSimulatorConfig(TWR_SOURCE_PLC_DATA_DIR "/sample.json")) {
            c.stepped = true;
            std::string error;
            ASSERT_TRUE(simulator->Add(c, error)) << error;
        }
        plc = simulator->Find("plc1");
        ASSERT_NE(plc, nullptr);
    }
    std::string HostOf(plc::SimulatedPlc* p) const { return "127.0.0.1:" + std::to_string(p->Port()); }
    // A network open record to `host` (kept alive by the fixture).
    tagSTIECMOPEN Record(const std::string& host, std::int32_t cpuType, std::int32_t unitType = 0,
                         std::int32_t protocolType = kNetwork) {
        hosts.push_back(std::make_unique<std::u16string>(host.begin(), host.end()));
        tagSTIECMOPEN r{};
        r.lCpuType = cpuType;
        r.lUnitType = unitType;
        r.lProtocolType = protocolType;
        r.lTimeOut = 2000;
        r.lpcwszHostAddress = hosts.back()->c_str();
        return r;
    }
    // `comm` created and opened to `host` for `cpuType`.
    void Open(const std::string& host, std::int32_t cpuType) {
        comm = Create();
        tagSTIECMOPEN r = Record(host, cpuType);
        LONG code = -1;
        ASSERT_EQ(comm->Open(&r, &code), S_OK) << std::hex << code;
    }
    void OpenPlc(std::uint32_t cpuType, const std::function<void(plc::PlcConfig&)>& adjust = {}) {
        StartPlc(cpuType, adjust);
        Open(HostOf(plc), static_cast<std::int32_t>(cpuType));
    }
    template <typename I>
    com::ComPtr<I> As() {
        com::ComPtr<I> p = comm.As<I>();
        EXPECT_NE(p.Get(), nullptr);
        return p;
    }
    // The registry names the recording communication library (and, with `converter`, the recording
    // code converter) in place of the own ones.
    void UseRecordingLibraries(bool converter = true) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_symlink(TWR_RECORDING_COMM, install / "Communication" / "reccomm2.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\Communication", "CommunicationName",
                                 "reccomm.so"),
                  ERROR_SUCCESS);
        if (!converter) return;
        fs::create_symlink(TWR_RECORDING_CONV, install / "CodeGenerator" / "recconv2.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::create_symlink(TWR_RECORDING_CONV_KD, install / "CodeGenerator" / "recconvKD2.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\CodeGenerator", "CodeGeneratorName",
                                 "recconv.so"),
                  ERROR_SUCCESS);
    }

    static CLSID CommunicationClsid() { return com::MakeGuid("{D57365C6-ED60-4B95-A4BF-51A8441F3895}"); }

    std::filesystem::path install;
    std::unique_ptr<plc::Simulator> simulator;
    plc::SimulatedPlc* plc = nullptr;
    std::vector<std::unique_ptr<std::u16string>> hosts;
    com::ComPtr<ICTlCommunication10> comm;
};

}  // namespace twr::plcmw::test
