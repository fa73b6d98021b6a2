// The compiler object through the registry, against the own compiler: the order its three flags
// give the calls, a unit compiled and linked, and addresses converted between the two notations.
#include <string>
#include <vector>

#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace compiler_test {

constexpr LONG kOutOfOrder = 0x1000FF01;
constexpr LONG kCompilerMissing = 0x05000004;
constexpr LONG kModelCpu = 0x41;

void FreeProgress(PlcProgressEntry* entries, LONG count) {
    for (LONG k = 0; entries != nullptr && k < count; ++k) {
        CoTaskMemFree(entries[k].unitName);
        CoTaskMemFree(entries[k].message);
        CoTaskMemFree(entries[k].programName);
        if (entries[k].detail != nullptr) CoTaskMemFree(entries[k].detail->text);
        CoTaskMemFree(entries[k].detail);
    }
    CoTaskMemFree(entries);
}

class CompilerTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        Make();
    }
    void TearDown() override {
        cc.Reset();
        TesselPcFixture::TearDown();
    }
    void Make() {
        cc.Reset();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{53A5FDAE-DCF6-4EAD-86AD-5B7F1FB0020A}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlCompiler::kIid, cc.OutVoid()),
                  S_OK);
    }
    HRESULT Init() { return cc->ChangeInit(tagSTICOMPILERINIT{"", kModelCpu, 0}, &rc); }
    HRESULT Start() { return cc->CompileStart(0, tagSTICOMPILESETTINGS{}, 0, nullptr, 0, &rc); }
    // Compiles `source` as the unit `name`: the size of its code.
    HRESULT CompileUnit(const char* name, const std::string& source, LONG& size) {
        PlcCompileUnit unit{static_cast<std::int32_t>(source.size()),
                            reinterpret_cast<const std::uint8_t*>(source.data()),
                            name,
                            PLC_COMPILER_LANGUAGE_IL,
                            {0, 0, 0}};
        BYTE flag = 0;
        BYTE* code = nullptr;
        size = -1;
        const HRESULT hr = cc->Compile(0, &unit, 0, &flag, &size, &code, &rc);
        CoTaskMemFree(code);
        return hr;
    }
    void ExpectOutOfOrder(HRESULT hr) {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(rc, kOutOfOrder);
        rc = -1;
    }

    com::ComPtr<ICTlCompiler> cc;
    LONG rc = -1;
};

TEST_F(CompilerTest, CompileCallsNeedAnOpenSession) {
    LONG size = 0;
    ExpectOutOfOrder(CompileUnit("A", "LD X0\n", size));
    ExpectOutOfOrder(Start());  // before ChangeInit
    ExpectOutOfOrder(CompileUnit("A", "LD X0\n", size));
    ExpectOutOfOrder(cc->GetCompilePCodeSize(&size, &rc));
    ExpectOutOfOrder(cc->CompileEnd(&rc));
    ASSERT_EQ(Init(), S_OK) << std::hex << rc;
    ASSERT_EQ(Start(), S_OK) << std::hex << rc;
    EXPECT_EQ(CompileUnit("A", "LD X0\nOUT Y0\n", size), S_OK) << std::hex << rc;
    ASSERT_EQ(cc->CompileEnd(&rc), S_OK);
    ExpectOutOfOrder(CompileUnit("A", "LD X0\n", size));
    ExpectOutOfOrder(cc->CompileEnd(&rc));
    EXPECT_EQ(cc->CompileEnd(nullptr), E_POINTER);
}

TEST_F(CompilerTest, AFailingCompileEndStillEndsTheSession) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Start(), S_OK);
    // A second ChangeInit gives the compiler a fresh state without a session, so its CompileEnd fails.
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(cc->CompileEnd(&rc), E_FAIL);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, kOutOfOrder);
    LONG size = 0;
    ExpectOutOfOrder(CompileUnit("A", "LD X0\n", size));
}

TEST_F(CompilerTest, AUnitIsCompiledAndLinkedWithItsProgress) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Start(), S_OK);
    LONG size = 0, reported = -1;
    ASSERT_EQ(CompileUnit("MAIN", "LD X0\nOUT Y0\nLD M0\nINC D0\n", size), S_OK) << std::hex << rc;
    EXPECT_GT(size, 0);
    ASSERT_EQ(cc->GetCompilePCodeSize(&reported, &rc), S_OK);
    EXPECT_EQ(reported, size);
    ASSERT_EQ(cc->CompileEnd(&rc), S_OK);

    const char* units[] = {"MAIN", "NONE"};
    LONG resultCount = 0, progressCount = 0;
    PlcLinkResult* results = nullptr;
    PlcProgressEntry* progress = nullptr;
    // A unit never compiled makes no program; the results and what the link reported come back.
    EXPECT_EQ(cc->Link(2, units, 0, &resultCount, &results, &progressCount, &progress, &rc), E_FAIL);
    EXPECT_NE(rc, 0);
    ASSERT_EQ(resultCount, 2);
    EXPECT_EQ(results[0].result, 0);
    EXPECT_EQ(results[0].firstStep, 0);
    EXPECT_NE(results[1].result, 0);
    EXPECT_EQ(results[1].firstStep, -1);
    for (LONG k = 0; k < resultCount; ++k) CoTaskMemFree(results[k].unitName);
    CoTaskMemFree(results);
    EXPECT_GT(progressCount, 0);
    FreeProgress(progress, progressCount);

    ASSERT_EQ(cc->Link(1, units, 0, &resultCount, &results, &progressCount, &progress, &rc), S_OK) << std::hex << rc;
    ASSERT_EQ(resultCount, 1);
    EXPECT_EQ(std::string(results[0].unitName), "MAIN");
    CoTaskMemFree(results[0].unitName);
    CoTaskMemFree(results);
    FreeProgress(progress, progressCount);

    LONG entryCount = 0;
    PlcPCodeInfoEntry* info = nullptr;
    ASSERT_EQ(cc->GetPCodeInfo(1, units, &entryCount, &info, &rc), S_OK) << std::hex << rc;
    ASSERT_EQ(entryCount, 1);
    EXPECT_EQ(std::string(info[0].programName), "MAIN");
    ASSERT_EQ(info[0].unitCount, 1);
    EXPECT_EQ(std::string(info[0].units[0].name), "MAIN");
    EXPECT_EQ(info[0].units[0].first, 0);
    EXPECT_GT(info[0].steps, info[0].units[0].count);  // END follows the unit
    for (LONG k = 0; k < entryCount; ++k) {
        for (auto [blocks, n] :
             {std::pair{info[k].units, info[k].unitCount}, std::pair{info[k].devices, info[k].deviceCount},
              std::pair{info[k].labels, info[k].labelCount}}) {
            for (LONG b = 0; blocks != nullptr && b < n; ++b) CoTaskMemFree(blocks[b].name);
            CoTaskMemFree(blocks);
        }
        CoTaskMemFree(info[k].programName);
    }
    CoTaskMemFree(info);
}

TEST_F(CompilerTest, AddressesAreConvertedOnceTheConverterIsInitialised) {
    LONG answer = -7;
    char* text = nullptr;
    LONG code = 0;
    EXPECT_EQ(cc->IsBitDesignationAllowed("%IX0.1", &answer), E_FAIL);
    EXPECT_EQ(answer, -7);
    ExpectOutOfOrder(cc->IECToPLEXAAddress("%IX0.1", 0, 0, 0, &code, &text, &rc));
    ASSERT_EQ(cc->InitializeAddressConverter(tagSTICOMPILESETTINGS{}, &rc), S_OK) << std::hex << rc;

    EXPECT_EQ(cc->IsBitDesignationAllowed("%IX0.1", &answer), S_OK);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(cc->IsBitDesignationAllowed("%MW3", &answer), S_OK);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(cc->IsBitDesignationAllowed("nothing", &answer), S_OK);
    EXPECT_NE(answer, 0);
    EXPECT_NE(answer, 1);

    ASSERT_EQ(cc->IECToPLEXAAddress("%IX1.0", 0, 0, 0, &code, &text, &rc), S_OK) << std::hex << rc;
    EXPECT_EQ(std::string(text), "X10");
    CoTaskMemFree(text);
    LONG width = 0;
    ASSERT_EQ(cc->PLEXAToIECAddress("X10", 1, 0, 0, &width, &text, &rc), S_OK) << std::hex << rc;
    EXPECT_EQ(std::string(text), "%IX1.0");
    CoTaskMemFree(text);
    PlcAddressStructure structure{};
    ASSERT_EQ(cc->IECToStructure("%MX0.5", &structure, &rc), S_OK);
    EXPECT_EQ(structure.area, 'M');
    EXPECT_EQ(structure.number, 5);
    LONG number = 0;
    ASSERT_EQ(cc->StringToAddressType("%MD4", &code, &number, &text, &answer), S_OK);
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(std::string(text), "D4");
    CoTaskMemFree(text);
}

TEST_F(CompilerTest, WithoutTheLibraryChangeInitAnswersItsNotLoadedCode) {
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\Compiler", "CompilerName", "absent.so"),
              ERROR_SUCCESS);
    Make();
    EXPECT_EQ(Init(), E_FAIL);
    EXPECT_EQ(rc, kCompilerMissing);
    ExpectOutOfOrder(Start());  // the initialised flag stayed clear
    EXPECT_EQ(cc->InitializeAddressConverter(tagSTICOMPILESETTINGS{}, &rc), E_FAIL);
    EXPECT_EQ(rc, kCompilerMissing);
    LONG answer = -7;
    EXPECT_EQ(cc->IsBitDesignationAllowed("%IX0.1", &answer), E_FAIL);
    EXPECT_EQ(answer, -7);
}

}  // namespace compiler_test
}  // namespace twr::plcmw::test
