// The device code object through the registry against the own code converter: device names
// between their text, record and P-code forms.
#include <string>
#include <vector>

#include "outside/plc/model/devices.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace device_code_test {

constexpr LONG kNoConverterYet = 0x10000002;
constexpr LONG kCpuRefused = 0x04010003;
constexpr LONG kNumberInvalid = 0x04010006;

class DeviceCodeTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{0AEF14B5-F22E-45A6-88D4-9DCCE4077DC3}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlDeviceCode2::kIid, dev.OutVoid()),
                  S_OK);
    }
    void TearDown() override {
        dev.Reset();
        TesselPcFixture::TearDown();
    }
    HRESULT Init(LONG cpu, LONG& rc) { return dev->ChangeInit(cpu, 0, nullptr, &rc); }
    // The text reply as the client receives it.
    static std::u16string TextOf(const SHORT* reply, LONG count) {
        std::u16string text;
        for (LONG i = 2; i < count && reply[i] != 0; ++i) text += static_cast<char16_t>(reply[i]);
        return text;
    }

    com::ComPtr<ICTlDeviceCode2> dev;
};

TEST_F(DeviceCodeTest, EveryConversionWaitsForASuccessfulChangeInit) {
    tagSTIDEVNAME name{};
    tagSTIEDEVNAME ext{};
    BYTE pcode[6] = {};
    LONG size = 0, rc = -1;
    SHORT* text = nullptr;
    BYTE* bytes = nullptr;
    const auto noConverter = [&](HRESULT hr) {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(rc, kNoConverterYet);
        rc = -1;
    };
    const auto all = [&] {
        noConverter(dev->ChangeStrToDevCode(u"X0", &name, &rc));
        noConverter(dev->ChangeStrToEDevCodeEX(u"X0", &ext, &rc));
        noConverter(dev->ChangePToDevCode(6, pcode, &name, &rc));
        noConverter(dev->ChangePToEDevCode(6, pcode, &ext, &rc));
        noConverter(dev->ChangeDevToPCode(&name, &size, &bytes, &rc));
        noConverter(dev->ChangeEDevToStrCode(&ext, &size, &text, &rc));
        noConverter(dev->ChangeDevToStrCodeEX(&name, &size, &text, &rc));
    };
    all();
    // A CPU type the converter refuses leaves the object without converter again.
    EXPECT_EQ(Init(0x999, rc), E_FAIL);
    EXPECT_EQ(rc, kCpuRefused);
    all();
    ASSERT_EQ(Init(0x101, rc), S_OK);
    ASSERT_EQ(Init(0x999, rc), E_FAIL);
    all();
    EXPECT_EQ(Init(0x201, rc), S_OK);  // an empty device range table
    EXPECT_EQ(dev->ChangeStrToDevCode(u"X0", &name, &rc), S_OK);
}

TEST_F(DeviceCodeTest, TheTextReplyCarriesTheTwoValuesAndTheTextWithItsTerminator) {
    LONG rc = -1;
    ASSERT_EQ(Init(0x101, rc), S_OK);
    tagSTIDEVNAME x10{};
    ASSERT_EQ(dev->ChangeStrToDevCode(u"X10", &x10, &rc), S_OK);
    EXPECT_EQ(x10.cDevCode, static_cast<BYTE>(plc::DeviceCode::X));
    EXPECT_EQ(x10.wDevNo, 0x10);  // X numbers are hexadecimal
    for (bool ex : {false, true}) {
        LONG size = 0;
        SHORT* text = nullptr;
        ASSERT_EQ(
            ex ? dev->ChangeDevToStrCodeEX(&x10, &size, &text, &rc) : dev->ChangeDevToStrCode(&x10, &size, &text, &rc),
            S_OK);
        ASSERT_EQ(size, 6);
        const std::vector<SHORT> want = {static_cast<SHORT>(plc::DeviceCode::X),
                                         static_cast<SHORT>(plc::WidthClass(plc::DeviceCode::X)),
                                         'X',
                                         '1',
                                         '0',
                                         0};
        EXPECT_EQ(std::vector<SHORT>(text, text + size), want);
        CoTaskMemFree(text);
    }
}

TEST_F(DeviceCodeTest, ADeviceGoesBetweenTextRecordAndPcodeEachWay) {
    LONG rc = -1;
    ASSERT_EQ(Init(0x101, rc), S_OK);
    tagSTIEDEVNAME d100{};
    ASSERT_EQ(dev->ChangeStrToEDevCode(u"D100", &d100, &rc), S_OK);
    EXPECT_EQ(d100.cDevCode, static_cast<BYTE>(plc::DeviceCode::D));
    EXPECT_EQ(d100.wDevNo, 100);
    EXPECT_EQ(d100.wDevMod, 0);
    LONG size = 0;
    BYTE* pcode = nullptr;
    ASSERT_EQ(dev->ChangeEDevToPCode(&d100, &size, &pcode, &rc), S_OK);
    ASSERT_GT(size, 0);
    tagSTIEDEVNAME back{};
    ASSERT_EQ(dev->ChangePToEDevCode(static_cast<WORD>(size), pcode, &back, &rc), S_OK);
    EXPECT_EQ(back.cDevCode, d100.cDevCode);
    EXPECT_EQ(back.wDevNo, 100);
    tagSTIDEVNAME plain{};
    ASSERT_EQ(dev->ChangePToDevCode(static_cast<WORD>(size), pcode, &plain, &rc), S_OK);
    EXPECT_EQ(plain.wDevNo, 100);
    BYTE* pcode2 = nullptr;
    LONG size2 = 0;
    ASSERT_EQ(dev->ChangeDevToPCode(&plain, &size2, &pcode2, &rc), S_OK);
    EXPECT_EQ(std::vector<BYTE>(pcode2, pcode2 + size2), std::vector<BYTE>(pcode, pcode + size));
    CoTaskMemFree(pcode);
    CoTaskMemFree(pcode2);
    SHORT* text = nullptr;
    ASSERT_EQ(dev->ChangeEDevToStrCode(&back, &size, &text, &rc), S_OK);
    EXPECT_EQ(TextOf(text, size), u"D100");
    CoTaskMemFree(text);
    // An index modification is kept in the extended record and in its text.
    tagSTIEDEVNAME indexed{};
    ASSERT_EQ(dev->ChangeStrToEDevCodeEX(u"D100Z2", &indexed, &rc), S_OK);
    EXPECT_NE(indexed.wDevMod, 0);
    ASSERT_EQ(dev->ChangeEDevToStrCodeEX(&indexed, &size, &text, &rc), S_OK);
    EXPECT_EQ(TextOf(text, size), u"D100Z2");
    CoTaskMemFree(text);
}

TEST_F(DeviceCodeTest, TheConvertersRefusalLeavesTheRecordAndTheOutputsAlone) {
    LONG rc = -1;
    ASSERT_EQ(Init(0x101, rc), S_OK);
    tagSTIDEVNAME name{0x55, 0x66, 0x7777, 0x8888};
    EXPECT_EQ(dev->ChangeStrToDevCodeEX(u"D70000", &name, &rc), E_FAIL);
    EXPECT_EQ(rc, kNumberInvalid);
    EXPECT_EQ(name.cDevCode, 0x55);
    EXPECT_EQ(name.wDevNo, 0x7777);
    tagSTIEDEVNAME unknown{0xEE, 0, 1, 0, 0, 0};
    LONG size = -1;
    BYTE* pcode = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(dev->ChangeEDevToPCode(&unknown, &size, &pcode, &rc), E_FAIL);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(pcode, nullptr);
    SHORT* text = reinterpret_cast<SHORT*>(1);
    EXPECT_EQ(dev->ChangeEDevToStrCode(&unknown, &size, &text, &rc), E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(dev->ChangeStrToDevCode(nullptr, &name, &rc), E_POINTER);
}

}  // namespace device_code_test
}  // namespace twr::plcmw::test
