// The sub-function object through the registry against the own code converter: device checks
// against the device range table of ChangeInit, the instruction list and check, CAD data.
#include <string>
#include <vector>

#include "outside/plc/model/devices.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace sub_function_test {

constexpr LONG kNoConverterYet = 0x10000002;
constexpr LONG kOutOfRange = 0x04010007;

BYTE CodeOf(plc::DeviceCode code) { return static_cast<BYTE>(code); }

class SubFunctionTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{949F3EB4-206B-49C7-ABE5-8B9AE520D486}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlSubFunction2::kIid, sub.OutVoid()),
                  S_OK);
    }
    void TearDown() override {
        sub.Reset();
        TesselPcFixture::TearDown();
    }
    // X, Y and D with 64, 64 and 200 devices.
    void Init() {
        tagSTIDEVICESET table[3] = {{CodeOf(plc::DeviceCode::X), 0, 64},
                                    {CodeOf(plc::DeviceCode::Y), 0, 64},
                                    {CodeOf(plc::DeviceCode::D), 0, 200}};
        LONG rc = -1;
        ASSERT_EQ(sub->ChangeInit(0x101, 3, table, &rc), S_OK) << std::hex << rc;
    }
    // The common program of a CAD container holding an instruction list.
    std::vector<BYTE> Common(const std::string& list, LONG& rc) {
        const std::string cad = "CAD 1 1\n[PROGRAM]\n" + list;
        LONG programSize = 0, commentSize = 0;
        BYTE *program = nullptr, *comment = nullptr;
        sub->ChangeCADToCommonData(1, 1, static_cast<LONG>(cad.size()),
                                   reinterpret_cast<BYTE*>(const_cast<char*>(cad.data())), &programSize, &program,
                                   &commentSize, &comment, &rc);
        std::vector<BYTE> bytes(program, program + (program ? programSize : 0));
        CoTaskMemFree(program);
        CoTaskMemFree(comment);
        return bytes;
    }

    com::ComPtr<ICTlSubFunction2> sub;
};

TEST_F(SubFunctionTest, ChecksWaitForChangeInitAndARefusedOneLeavesNoConverter) {
    tagSTIDEVNAME d{CodeOf(plc::DeviceCode::D), 0, 10, 0};
    SHORT value = -1;
    DWORD range = 0;
    LONG rc = -1;
    const auto noConverter = [&] {
        EXPECT_EQ(sub->CheckDeviceRange(&d, &value, &rc), E_FAIL);
        EXPECT_EQ(rc, kNoConverterYet);
        EXPECT_EQ(sub->ReadDeviceRange(d.cDevCode, 0, &range, &rc), E_FAIL);
        EXPECT_EQ(rc, kNoConverterYet);
    };
    noConverter();
    // A version list stored without converter; the converter refuses a list of 300 at ChangeInit.
    std::vector<LONG> versions(300, 1);
    EXPECT_EQ(sub->SetVersion(300, versions.data(), &rc), S_OK);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(sub->ChangeInit(0x101, 0, nullptr, &rc), E_FAIL);
    EXPECT_NE(rc, 0);
    noConverter();
    EXPECT_EQ(sub->SetVersion(1, versions.data(), &rc), S_OK);
    Init();
    EXPECT_EQ(sub->CheckDeviceRange(&d, &value, &rc), S_OK);
    EXPECT_EQ(sub->SetVersion(0, versions.data(), &rc), E_FAIL);
    EXPECT_EQ(rc, 0x10000017);
}

TEST_F(SubFunctionTest, DevicesAreCheckedAgainstTheRangeTableOfChangeInit) {
    Init();
    LONG rc = -1;
    SHORT inside = -1;
    tagSTIDEVNAME d199{CodeOf(plc::DeviceCode::D), 0, 199, 0};
    ASSERT_EQ(sub->CheckDeviceRange(&d199, &inside, &rc), S_OK);
    EXPECT_EQ(inside, 1);
    tagSTIEDEVNAME d200{CodeOf(plc::DeviceCode::D), 0, 200, 0, 0, 0};
    EXPECT_EQ(sub->CheckEDeviceRange(&d200, &inside, &rc), E_FAIL);
    EXPECT_EQ(rc, kOutOfRange);
    EXPECT_EQ(inside, 0);
    DWORD range = 0;
    ASSERT_EQ(sub->ReadDeviceRange(CodeOf(plc::DeviceCode::D), 0, &range, &rc), S_OK);
    EXPECT_EQ(range, 200u);
    SHORT kind = -1;
    tagSTIDEVNAME x0{CodeOf(plc::DeviceCode::X), 0, 0, 0};
    ASSERT_EQ(sub->CheckDeviceKind(&x0, &kind, &rc), S_OK);
    EXPECT_EQ(kind, plc::WidthClass(plc::DeviceCode::X));
    tagSTIEDEVNAME unknown{0xEE, 0, 0, 0, 0, 0};
    EXPECT_EQ(sub->CheckEDeviceKind(&unknown, &kind, &rc), E_FAIL);
    EXPECT_NE(rc, 0);
}

TEST_F(SubFunctionTest, TheInstructionListAndTheInstructionCheck) {
    Init();
    LONG rc = -1;
    tagSTIINSTRUCTIONLIST entry{};
    ASSERT_EQ(sub->FindInstructionList(1, 0, &entry, &rc), S_OK) << std::hex << rc;  // LD
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.lpcName), 32), "LD" + std::string(30, ' '));
    EXPECT_EQ(entry.ucDeviceCount, 1);
    EXPECT_EQ(entry.ucPcode, 1);
    EXPECT_EQ(entry.ucCondition, 1);
    EXPECT_EQ(sub->FindInstructionList(0xFE, 0, &entry, &rc), E_FAIL);
    EXPECT_NE(rc, 0);
    // A program inside the table passes the check; one beyond it is refused with its result 1.
    std::vector<BYTE> good = Common("LD X0\nOUT Y0\nEND\n", rc);
    ASSERT_EQ(rc, 0) << std::hex << rc;
    SHORT result = -1;
    EXPECT_EQ(sub->CheckInstructionCode(static_cast<LONG>(good.size()), good.data(), 0, &result, &rc), S_OK);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(sub->ChangeInit(0x101, 0, nullptr, &rc), S_OK);  // no table: every device allowed
    std::vector<BYTE> wide = Common("LD X0\nOUT Y70\nEND\n", rc);
    tagSTIDEVICESET narrow[2] = {{CodeOf(plc::DeviceCode::X), 0, 64}, {CodeOf(plc::DeviceCode::Y), 0, 64}};
    ASSERT_EQ(sub->ChangeInit(0x101, 2, narrow, &rc), S_OK);
    EXPECT_EQ(sub->CheckInstructionCode(static_cast<LONG>(wide.size()), wide.data(), 0, &result, &rc), E_FAIL);
    EXPECT_EQ(rc, kOutOfRange);
    EXPECT_EQ(result, 1);
}

TEST_F(SubFunctionTest, CadDataGoesToTheCommonLayoutAndBack) {
    Init();
    const std::string cad = "CAD 7 3\n[PROGRAM]\nLD X0\nOUT Y0\nEND\n[COMMENTS]\nX0 Start button\nD10 Count\n";
    LONG programSize = 0, commentSize = 0, rc = -1;
    BYTE *program = nullptr, *comment = nullptr;
    ASSERT_EQ(sub->ChangeCADToCommonData(7, 3, static_cast<LONG>(cad.size()),
                                         reinterpret_cast<BYTE*>(const_cast<char*>(cad.data())), &programSize, &program,
                                         &commentSize, &comment, &rc),
              S_OK)
        << std::hex << rc;
    EXPECT_GT(programSize, 0);
    EXPECT_GT(commentSize, 0);
    LONG cadSize = 0;
    BYTE* back = nullptr;
    ASSERT_EQ(sub->ChangeCommonToCADData(3, 7, programSize, program, commentSize, comment, &cadSize, &back, &rc), S_OK)
        << std::hex << rc;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), static_cast<std::size_t>(cadSize)), cad);
    CoTaskMemFree(program);
    CoTaskMemFree(comment);
    CoTaskMemFree(back);
    // A container the converter cannot read: its code, both targets null.
    const std::string bad = "CAD 7 3\n[PROGRAM]\nLD Q0\n";
    program = comment = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(sub->ChangeCADToCommonData(7, 3, static_cast<LONG>(bad.size()),
                                         reinterpret_cast<BYTE*>(const_cast<char*>(bad.data())), &programSize, &program,
                                         &commentSize, &comment, &rc),
              E_FAIL);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(program, nullptr);
    EXPECT_EQ(comment, nullptr);
}

}  // namespace sub_function_test
}  // namespace twr::plcmw::test
