// The program code object made by the library itself, so that the allocator's failure seam reaches
// it: a chart read back while any one of its allocations fails hands out nothing.
#include <cstring>
#include <vector>

#include "platform/com/com_ptr.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/tl_device_code.h"
#include "plc_middleware/tl_program_code.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace program_code_alloc_test {

class ProgramCodeAllocationTest : public PlcMiddlewareTest {
protected:
    void SetUp() override {
        PlcMiddlewareTest::SetUp();
        ASSERT_EQ(com::CreateObject<CTlProgramCode>(nullptr, ICTlProgramCode3::kIid, code.OutVoid()), S_OK);
        LONG rc = -1;
        ASSERT_EQ(code->ChangeInit(0x101, 0, nullptr, &rc), S_OK) << std::hex << rc;
    }
    void TearDown() override {
        FailAllocationAt(0);
        code.Reset();
        PlcMiddlewareTest::TearDown();
    }
    com::ComPtr<ICTlProgramCode3> code;
};

TEST_F(ProgramCodeAllocationTest, EveryFailingAllocationOfAChartReadFreesWhatWasHandedOut) {
    std::vector<tagSTISFCCHAMDAT> chambers(3072);
    SHORT one[1] = {1};
    tagSTISFCSTEPDAT step[1] = {{1, 2, 0, 0}};
    tagSTISFCLDDAT ladder{0, nullptr};
    LONG size = 0, rc = -1;
    BYTE* pcode = nullptr;
    ASSERT_EQ(code->ChangeSFCToPCode(4, 4, 4, 4, chambers.data(), 1, 0, one, nullptr, one, one, nullptr, one, step,
                                     nullptr, &ladder, &size, &pcode, &rc),
              S_OK)
        << std::hex << rc;
    const long arraysBefore = AllocatedArrays();
    bool succeeded = false;
    int failures = 0;
    for (int n = 1; !succeeded && n < 40; ++n) {
        WORD x, y, ex, ey;
        tagSTISFCCHAMDAT* outChambers = nullptr;
        LONG steps = 0, trans = 0, after = 0;
        SHORT* tables[6] = {};
        tagSTISFCSTEPDAT* outSteps = nullptr;
        tagSTISFCTRANDAT* outTrans = nullptr;
        tagSTISFCLDDAT outLadder{};
        FailAllocationAt(n);
        const HRESULT hr = code->ChangePToSFCCode(size, pcode, &x, &y, &ex, &ey, &outChambers, &steps, &trans,
                                                  &tables[0], &tables[1], &tables[2], &tables[3], &tables[4],
                                                  &tables[5], &outSteps, &outTrans, &outLadder, &after, &rc);
        FailAllocationAt(0);
        if (hr == S_OK) {
            succeeded = true;
            EXPECT_EQ(outSteps[0].wSubNumber, 2);
        } else {
            ++failures;
            EXPECT_EQ(hr, E_OUTOFMEMORY) << n;
            EXPECT_EQ(rc, 0x10000011) << n;
            EXPECT_EQ(outChambers, nullptr) << n;
            for (SHORT* t : tables) EXPECT_EQ(t, nullptr) << n;
            EXPECT_EQ(outSteps, nullptr) << n;
            EXPECT_EQ(outTrans, nullptr) << n;
            EXPECT_EQ(outLadder.lpcLadData, nullptr) << n;
        }
        CoTaskMemFree(outChambers);
        for (SHORT* t : tables) CoTaskMemFree(t);
        CoTaskMemFree(outSteps);
        CoTaskMemFree(outTrans);
        CoTaskMemFree(outLadder.lpcLadData);
        EXPECT_EQ(AllocatedArrays(), arraysBefore) << n;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(failures, 10);  // the six tables, the steps, the transitions, the chambers, the ladder data
    CoTaskMemFree(pcode);
}

TEST(DeviceTextReplyTest, TheValuesAreWidenedWithTheirSignAndAnUnendedTextIsRefused) {
    unsigned char reply[32] = {0xFE, 0x03, 'Y', '1', 'F', 0};
    LONG count = 0;
    SHORT* out = nullptr;
    ASSERT_EQ(DeviceTextReplyToClient(reply, sizeof reply, count, out), 0);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::vector<SHORT>(out, out + count), (std::vector<SHORT>{-2, 3, 'Y', '1', 'F', 0}));
    CoTaskMemFree(out);
    // A text filling the reply's 30 bytes without its terminator.
    std::memset(reply + 2, 'D', 30);
    out = reinterpret_cast<SHORT*>(1);
    EXPECT_EQ(DeviceTextReplyToClient(reply, sizeof reply, count, out), 0x10000017);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0);
    FailAllocationAt(1);
    reply[31] = 0;
    EXPECT_EQ(DeviceTextReplyToClient(reply, sizeof reply, count, out), 0x10000011);
    FailAllocationAt(0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace program_code_alloc_test
}  // namespace twr::plcmw::test
