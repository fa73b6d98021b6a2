// The outputs of GetTELStatus (telephone_outputs.h).
#include "plc_middleware/telephone_outputs.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace telephone_outputs_detail {

// A task-memory output, taken only when the module's allocator grants a block (so that a test can
// make the n-th one fail); null when it cannot be had.
void* TaskBlock(std::size_t bytes) {
    // The one-element grant is given back at once and only decides whether to go on. The block
    // itself must come from CoTaskMemAlloc, because the client frees it with CoTaskMemFree.
    void* grant = AllocateArray(1);
    if (grant == nullptr) return nullptr;
    FreeArray(grant);
    return CoTaskMemAlloc(bytes);
}

// The outputs handed out so far, freed again when one cannot be had.
class HandedOut {
public:
    // Without a call of Keep, every recorded block is freed here, so an early return needs no
    // clean-up of its own.
    ~HandedOut() {
        if (!kept_)
            for (void* p : blocks_) CoTaskMemFree(p);
    }
    template <typename T>
    T* Array(std::size_t count) {
        auto* block = static_cast<T*>(TaskBlock(count * sizeof(T)));
        if (block == nullptr) return nullptr;
        // Zeroing leaves the text pointers of each record null until Text fills them.
        std::memset(static_cast<void*>(block), 0, count * sizeof(T));
        blocks_.push_back(block);
        return block;
    }
    // A wide string of a text read from a block (its first zero byte ends it); false when it
    // cannot be had.
    bool Text(const std::string& ansi, LPWSTR& out) {
        const std::string text(ansi.c_str());
        auto* wide = static_cast<char16_t*>(TaskBlock(WideSize(text.c_str()) * sizeof(char16_t)));
        if (wide == nullptr) return false;
        ToWideInto(wide, text.c_str());
        blocks_.push_back(wide);
        out = reinterpret_cast<LPWSTR>(wide);
        return true;
    }
    // Hands ownership to the client. It must come only after the last block was had, since nothing
    // is freed here afterwards.
    void Keep() { kept_ = true; }

private:
    std::vector<void*> blocks_;
    bool kept_ = false;
};

}  // namespace telephone_outputs_detail

std::int32_t HandOutTelephoneSetup(const TelephoneSetup& setup, tagSTITELSTATUS& status, LONG& commonCount,
                                   tagSTITELCOMMONINF*& common, LONG& entryCount, tagSTITELENTRYMESINF*& entries,
                                   LONG& cpuCount, tagSTITELCPUMESINF*& cpus) {
    telephone_outputs_detail::HandedOut out;
    status = tagSTITELSTATUS{};
    commonCount = entryCount = cpuCount = 0;
    common = nullptr;
    entries = nullptr;
    cpus = nullptr;
    // The status is filled in a local record, because its text pointers would dangle in the
    // caller's record if a later block failed and `out` freed them.
    tagSTITELSTATUS made{};
    const TelLineStatus& line = setup.status;
    made.wDisconnectTime = line.disconnectTime;
    made.cDeviceKind = line.deviceKind;
    made.wDeviceValue = line.deviceValue;
    made.cTelKind = line.telKind;
    made.cRedialTimes = line.redialTimes;
    made.cRedialInterval = line.redialInterval;
    made.cChangeNumber = line.changeNumber;
    auto* c = out.Array<tagSTITELCOMMONINF>(kTelCommonEntries);
    auto* e = out.Array<tagSTITELENTRYMESINF>(kTelCommonEntries);
    auto* m = out.Array<tagSTITELCPUMESINF>(kTelCommonEntries);
    // The && chain stops at the first block that cannot be had. A true `whole` therefore also
    // means that c, e and m are not null, which the loop relies on.
    bool whole = c && e && m && out.Text(line.statusDevice, made.lpwszStatusDevice) &&
                 out.Text(line.atCommand, made.lpwszATCommand) && out.Text(line.password, made.lpwszPassword);
    // Each round takes six texts: two numbers, two devices, a message and a message device. With
    // the three arrays and the three status texts that makes 3 + 3 + 10 * 6 = 66 blocks for a full
    // hand-out. Empty texts get a block too.
    for (std::size_t k = 0; whole && k < kTelCommonEntries; ++k) {
        const TelCommonEntry& entry = setup.common[k];
        for (std::size_t n = 0; n < 2; ++n) {
            c[k].stIMasterTelNumber[n].cDataKind = entry.numbers[n].dataKind;
            c[k].stIMasterTelNumber[n].cOutSideNumber = entry.numbers[n].outsideDigit;
            // Testing `whole` first keeps a failure from being overwritten by a later success and
            // stops further allocation. The plain fields are still written, which is harmless as
            // the arrays exist until `out` goes.
            whole = whole && out.Text(entry.numbers[n].text, c[k].stIMasterTelNumber[n].wTelNumber);
        }
        c[k].wTriggerCondition = entry.triggerCondition;
        c[k].wTriggerValue = entry.triggerValue;
        whole = whole && out.Text(entry.triggerDevice, c[k].lpwszTriggerDevice) &&
                out.Text(entry.recordDevice, c[k].lpwszRecordDevice);
        e[k].cWaitingTime = setup.entryMessages[k].waitingTime;
        e[k].cMessageLength = setup.entryMessages[k].messageLength;
        whole = whole && out.Text(setup.entryMessages[k].message, e[k].wMessage);
        m[k].cWainingTime = setup.cpuMessages[k].waitingTime;
        m[k].wDeviceSize = setup.cpuMessages[k].deviceSize;
        whole = whole && out.Text(setup.cpuMessages[k].messageDevice, m[k].lpwszMessageDevice);
    }
    if (!whole) return kOutOfMemory;  // everything made so far goes with `out`
    out.Keep();
    status = made;
    // The counts are ten for both layouts. For type 1, which has six entries, the remaining
    // records are zero with empty texts.
    commonCount = entryCount = cpuCount = static_cast<LONG>(kTelCommonEntries);
    common = c;
    entries = e;
    cpus = m;
    return 0;
}

}  // namespace twr::plcmw
