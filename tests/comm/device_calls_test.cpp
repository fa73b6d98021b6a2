// The typed device calls against the simulated amplifier (type 20: PA09 a whole number 1-40,
// value 16; PA11 one decimal, 100.0): texts and arrays in and out, the result codes, and the
// run-time error of a failing COM status.
#include "comm/device_calls.h"

#include "platform/text/vb_error.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

// Calls the typed device wrappers on the open simulated link and checks what they return, fill in
// or throw. SetUp opens the link and takes the raw pointer that the tests pass to each wrapper,
// while the control object changes how the simulated amplifier answers. Failures arrive in two
// ways: a result code is returned for the caller to check, but a failing COM status or a null
// object is thrown as VbError. Parameter values are fetched with a read before the get, and set
// values are followed by a write.
constexpr LONG kNoNumber = static_cast<LONG>(0x80070102);
// Such codes are negative as a LONG, but so is the success value -1, while the warning 4 is
// positive. The sign therefore does not tell success from failure.
constexpr LONG kArrayShape = static_cast<LONG>(0x80A00105);

class DeviceCallsTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        // Taken only after the link is open. The pointer is borrowed, so it is valid only while
        // something else, such as CurrentComm, keeps the object alive.
        c = CurrentComm.Get();
    }
    IDispTsSvCommunication* c = nullptr;
};

TEST_F(DeviceCallsTest, TextsGoInAndComeOutWithTheResultCode) {
    LONG size = 0;
    EXPECT_EQ(device::Parameter_GetSize2(c, 1, 0, size), -1);  // success is -1
    EXPECT_GT(size, 11);
    ASSERT_EQ(device::Parameter_Read2(c, 1, 0, 1, size), -1);
    LONG type = 0;
    // Filled beforehand so that the check below proves the text was replaced.
    std::string text = "old";
    EXPECT_EQ(device::Parameter_GetData2(c, 1, 0, 9, type, text), -1);
    EXPECT_EQ(text, "16");
    EXPECT_NE(type, 0);

    LONG infoType = 0;
    std::string symbol, name, initial, unit, minimum, maximum;
    EXPECT_EQ(device::Parameter_GetInfo3(c, 0, 9, infoType, symbol, name, initial, unit, minimum, maximum), -1);
    EXPECT_EQ(minimum, "1");
    EXPECT_EQ(maximum, "32");

    EXPECT_EQ(device::Parameter_SetData2(c, 0, -1, ""), -1);
    EXPECT_EQ(device::Parameter_SetData2(c, 0, 9, "25"), -1);
    EXPECT_EQ(device::Parameter_Write2(c, 0), -1);
    // Read again after the write; text still holds "16" at this point, so "25" can only come from
    // the new get.
    ASSERT_EQ(device::Parameter_Read2(c, 1, 0, 1, size), -1);
    EXPECT_EQ(device::Parameter_GetData2(c, 1, 0, 9, type, text), -1);
    EXPECT_EQ(text, "25");
}

TEST_F(DeviceCallsTest, WarningsAndFailuresComeBackAsTheServerGaveThem) {
    LONG size = 0;
    ASSERT_EQ(device::Parameter_GetSize2(c, 1, 0, size), -1);
    ASSERT_EQ(device::Parameter_Read2(c, 1, 0, 1, size), -1);
    // Makes number 9 answer with 4, which must reach the caller unchanged instead of becoming -1
    // or an error.
    ASSERT_EQ(control->SetDataResult(0, 9, 4), S_OK);
    LONG type = 0;
    std::string text;
    EXPECT_EQ(device::Parameter_GetData2(c, 1, 0, 9, type, text), 4);
    EXPECT_EQ(device::Parameter_GetData2(c, 1, 0, 999, type, text), kNoNumber);
    // A failing code is the caller's to check: nothing is shown and the link stays.
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::IsOnline);

    ASSERT_EQ(control->SetServoOn(1), S_OK);
    bool on = false;
    EXPECT_EQ(device::TestRun_GetSON(c, on), -1);
    EXPECT_TRUE(on);
}

TEST_F(DeviceCallsTest, ArraysGoInAndComeBack) {
    // The filler -7 shows whether the call wrote into the array. 32 elements are accepted, while
    // the array of 3 below is refused with a result code, not an exception.
    std::vector<LONG> code(32, -7);
    EXPECT_EQ(device::System_GetAmplifierModelCode(c, code), -1);
    ASSERT_EQ(code.size(), 32u);
    EXPECT_NE(code[0], -7);
    std::vector<LONG> tooShort(3, 0);
    EXPECT_EQ(device::System_GetAmplifierModelCode(c, tooShort), kArrayShape);

    // Multi-transfer: the raw words of PA09 and PA11, then PA09 written by its word.
    std::vector<SHORT> words(2, 0);
    LONG readSize = 0;
    EXPECT_EQ(device::Parameter_GetDataMT(c, 0, {9, 11}, words, readSize, 125), -1);
    EXPECT_EQ(readSize, 2);
    // These are raw words without the decimal point: 0x10 is 16 for PA09, and 0x3E8 is 1000, which
    // stands for 100.0 with one decimal.
    EXPECT_EQ(words, (std::vector<SHORT>{0x10, 0x3E8}));
    LONG writeSize = 1;
    // 0x19 is 25, sent as a raw word and not as text.
    EXPECT_EQ(device::Parameter_SetDataMT(c, 1, 0, {9}, {0x19}, writeSize, 125), -1);
    EXPECT_EQ(device::Parameter_GetDataMT(c, 0, {9, 11}, words, readSize, 125), -1);
    EXPECT_EQ(words[0], 0x19);
}

TEST_F(DeviceCallsTest, AFailingStatusOrNoObjectRaisesTheRunTimeError) {
    constexpr HRESULT kStatus = static_cast<HRESULT>(0x800706BA);
    // The failure is used up by one call; the same call after the catch block succeeds.
    ASSERT_EQ(control->FailCommand(u"Parameter_GetSize2", kStatus, 0, 1), S_OK);
    LONG size = 0;
    try {
        device::Parameter_GetSize2(c, 1, 0, size);
        // Reached only if the call returns normally, so a missing exception fails the test.
        ADD_FAILURE() << "no run-time error";
    } catch (const vb::VbError& e) {
        // The COM status becomes the error number unchanged, as a signed int.
        EXPECT_EQ(e.number, static_cast<int>(kStatus));
    }
    EXPECT_EQ(device::Parameter_GetSize2(c, 1, 0, size), -1);  // the next call answers again

    try {
        device::put_TimeOut(nullptr, 10);
        ADD_FAILURE() << "no run-time error";
    } catch (const vb::VbError& e) {
        // A null object has its own error number, since there is no COM status to pass on.
        EXPECT_EQ(e.number, vb::VbErrObjectNotSet);
    }
    std::string type;
    EXPECT_THROW(device::System_GetAmplifierType(nullptr, type), vb::VbError);
    EXPECT_EQ(device::System_GetAmplifierType(c, type), -1);
    EXPECT_FALSE(type.empty());
}

}  // namespace
}  // namespace twr::comm
