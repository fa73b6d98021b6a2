// The outputs GetTELStatus hands its client: every one made, or, when a block cannot be had at any
// point, none left behind (the array allocator failing at its n-th call; the sanitizer build sees
// a task-memory block that is not freed).
#include <string>

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/telephone_outputs.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace telephone_outputs_test {

std::u16string WideOf(LPCWSTR text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"(null)";
}

void FreeOutputs(tagSTITELSTATUS& status, tagSTITELCOMMONINF* common, tagSTITELENTRYMESINF* entries,
                 tagSTITELCPUMESINF* cpus) {
    CoTaskMemFree(status.lpwszStatusDevice);
    CoTaskMemFree(status.lpwszATCommand);
    CoTaskMemFree(status.lpwszPassword);
    for (std::size_t k = 0; k < kTelCommonEntries; ++k) {
        CoTaskMemFree(common[k].stIMasterTelNumber[0].wTelNumber);
        CoTaskMemFree(common[k].stIMasterTelNumber[1].wTelNumber);
        CoTaskMemFree(common[k].lpwszTriggerDevice);
        CoTaskMemFree(common[k].lpwszRecordDevice);
        CoTaskMemFree(entries[k].wMessage);
        CoTaskMemFree(cpus[k].lpwszMessageDevice);
    }
    CoTaskMemFree(common);
    CoTaskMemFree(entries);
    CoTaskMemFree(cpus);
}

using TelephoneOutputsTest = PlcMiddlewareTest;

TEST_F(TelephoneOutputsTest, EveryOutputOrNoneWhenMemoryRunsOut) {
    TelephoneSetup setup;
    setup.status.statusDevice = "D50";
    setup.status.atCommand = std::string("ATZ") + '\0' + "    ";  // a field read back: its zero ends the text
    setup.status.password = "ab12";
    setup.status.changeNumber = 3;
    setup.common[0].numbers[0] = {1, "123", 5};
    setup.common[0].triggerDevice = "M100";
    setup.entryMessages[0].message = "HELLO";
    setup.cpuMessages[9].messageDevice = "D300";
    int failures = 0;
    for (int n = 1;; ++n) {
        const long before = AllocatedArrays();
        FailAllocationAt(n);
        tagSTITELSTATUS status{};
        LONG commonCount = -1, entryCount = -1, cpuCount = -1;
        auto* common = reinterpret_cast<tagSTITELCOMMONINF*>(&status);
        auto* entries = reinterpret_cast<tagSTITELENTRYMESINF*>(&status);
        auto* cpus = reinterpret_cast<tagSTITELCPUMESINF*>(&status);
        const std::int32_t code =
            HandOutTelephoneSetup(setup, status, commonCount, common, entryCount, entries, cpuCount, cpus);
        FailAllocationAt(0);
        EXPECT_EQ(AllocatedArrays(), before) << n;
        if (code == kOutOfMemory) {
            ++failures;
            EXPECT_EQ(common, nullptr) << n;
            EXPECT_EQ(entries, nullptr) << n;
            EXPECT_EQ(cpus, nullptr) << n;
            EXPECT_EQ(status.lpwszStatusDevice, nullptr) << n;
            EXPECT_EQ(status.lpwszATCommand, nullptr) << n;
            EXPECT_EQ(commonCount, 0) << n;
            continue;
        }
        ASSERT_EQ(code, 0) << n;
        EXPECT_EQ(commonCount, 10);
        EXPECT_EQ(entryCount, 10);
        EXPECT_EQ(cpuCount, 10);
        EXPECT_EQ(WideOf(status.lpwszStatusDevice), u"D50");
        EXPECT_EQ(WideOf(status.lpwszATCommand), u"ATZ");
        EXPECT_EQ(WideOf(status.lpwszPassword), u"ab12");
        EXPECT_EQ(status.cChangeNumber, 3);
        EXPECT_EQ(common[0].stIMasterTelNumber[0].cDataKind, 1);
        EXPECT_EQ(common[0].stIMasterTelNumber[0].cOutSideNumber, 5);
        EXPECT_EQ(WideOf(common[0].stIMasterTelNumber[0].wTelNumber), u"123");
        EXPECT_EQ(WideOf(common[0].lpwszTriggerDevice), u"M100");
        EXPECT_EQ(WideOf(common[1].lpwszTriggerDevice), u"");
        EXPECT_EQ(WideOf(entries[0].wMessage), u"HELLO");
        EXPECT_EQ(WideOf(cpus[9].lpwszMessageDevice), u"D300");
        FreeOutputs(status, common, entries, cpus);
        break;
    }
    // Three arrays, three status texts and ten times six entry texts: each of them can fail.
    EXPECT_EQ(failures, 3 + 3 + 10 * 6);
}

}  // namespace telephone_outputs_test
}  // namespace twr::plcmw::test
