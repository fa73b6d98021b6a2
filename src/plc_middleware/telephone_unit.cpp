// The telephone unit's set-up of CTlCommunication: SetupTEL writes the unit's whole set-up block,
// GetTELStatus reads it back. Each call works over a serial connection of its own (a library
// instance and a converter made for the call and deleted after it), never over the object's
// session, converter or telephone password.
#include <cstring>
#include <memory>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/converter_binding.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/telephone_block.h"
#include "plc_middleware/telephone_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace telephone_unit_detail {

// The serial link and the converter's CPU type of each telephone type.
constexpr std::int32_t kSerialProtocol = 4;
constexpr std::int32_t kTelTimeOutMs = 5000;
// The answer bodies' room.
constexpr std::size_t kSetupAnswerRoom = 18, kStatusAnswerRoom = 1030;
// The longest device text passed on, in ANSI bytes. Ansi adds one byte for the ending zero, which
// makes a buffer of 32.
constexpr std::size_t kDeviceTextBytes = 31;
// An answer is a refusal when its second body byte is 0xEE. The third byte then picks the code:
// 0xE0 gives kTelephoneSetupRejected, any other value kTelephoneSetupRejected2.
constexpr BYTE kRefusal = 0xEE, kBusyRefusal = 0xE0;

// The converter's two device conversions for the block routines.
class ConverterDeviceCodes : public TelephoneDeviceCodes {
public:
    // Only a reference is kept, so the converter must outlive this object and be open while the
    // block routines use it.
    explicit ConverterDeviceCodes(ConverterBinding& converter) : converter_(converter) {}
    LONG TextToCode(const std::string& text, TelDeviceCode& code) override {
        // Clears all ten bytes first, so bytes that the converter does not write are zero in the
        // block and not left from an earlier device.
        code.fill(0);
        return converter_.ChangeTextToEdevcode(text.c_str(), static_cast<void*>(code.data()));
    }
    LONG CodeToText(const TelDeviceCode& code, std::string& text) override {
        // The converter takes a pointer to writable memory, so it gets a copy and the caller's
        // const code stays as it is.
        TelDeviceCode copy = code;
        char reply[32] = {};
        const LONG r = converter_.ChangeEdevToTextcode(static_cast<void*>(copy.data()), static_cast<void*>(reply));
        // strnlen bounds the text to the 32 bytes of the reply even if no zero byte ends it. The
        // text is set whatever the code is, so callers must look at the result first.
        text.assign(reply, strnlen(reply, sizeof reply));
        return r;
    }

private:
    ConverterBinding& converter_;
};

// What one call holds: its converter and library instance, deleted on every path.
class TelephoneCall {
public:
    ~TelephoneCall() {
        // A nonzero handle means that Make found the library, so the binder needs no null check
        // here. The converter is freed after this body has run, as a member.
        if (instance_ != 0) CommLibraryInstance()->ObjectDelete(instance_);
    }
    // 0, or 0x10000002 when the converter or the instance cannot be had.
    std::int32_t Make() {
        CommLibraryBinder* library = CommLibraryInstance();
        if (library == nullptr || EnsureCommLibraryLoaded() != 0) return kLibraryNotAvailable;
        converter_.reset(new (std::nothrow) ConverterBinding());
        if (!converter_) return kLibraryNotAvailable;
        // The handle goes into a local first, so after a failed ObjectNew instance_ stays 0 and
        // the destructor deletes nothing.
        PLC_H handle = 0;
        if (library->ObjectNew(&handle) != 0 || handle == 0) return kLibraryNotAvailable;
        instance_ = handle;
        return 0;
    }
    // Valid only after Make has returned 0, since before that there is no converter to refer to.
    ConverterBinding& Converter() { return *converter_; }
    // Sends the request and reads the answer {u16 n, n body bytes} into `body` (zeroed, of
    // `room` bytes); the port is closed on every path after it opened. The code of the first step
    // that failed, the unit's refusal, or Close's.
    std::int32_t Exchange(int type, std::int32_t port, const std::vector<BYTE>& request, std::size_t room,
                          std::vector<BYTE>& body, std::size_t& received) {
        // Make must have succeeded, because both the binder and instance_ are used unchecked from
        // here on.
        CommLibraryBinder& library = *CommLibraryInstance();
        PlcOpenRecord record{};
        record.length = sizeof record;
        record.lCpuType = 0xFFFF;
        record.lUnitType = 0xFFFF;
        record.lPacketType = 1;
        record.lProtocolType = kSerialProtocol;
        record.lPortNumber = port;
        // The line settings follow the telephone type: type 1 runs at 9600 baud with parity
        // setting 0, type 2 at 19200 with parity setting 1.
        record.lBaudRate = type == 1 ? 9600 : 19200;
        record.lDataBits = 8;
        record.lParity = type == 1 ? 0 : 1;
        record.lStopBits = 0;
        record.lControl = 7;
        record.lTimeOut = kTelTimeOutMs;
        // A failed Open returns directly, without a Close, as there is no open port yet.
        if (const std::int32_t code = library.Open(instance_, &record)) return code;
        // For every failure after the port opened: it closes the port and returns the first error,
        // dropping Close's own result so that the cause is not hidden.
        const auto fail = [&](std::int32_t code) {
            (void)library.Close(instance_);
            return code;
        };
        // The library takes addresses as integers of type PLC_X, so the request's buffer must stay
        // alive and unmoved during the call.
        if (const std::int32_t code = library.DataSend(instance_, static_cast<PLC_X>(request.size()),
                                                       reinterpret_cast<PLC_X>(request.data())))
            return fail(code);
        BYTE count[2] = {};
        // The size is passed by address, first for the two count bytes and then again for the
        // body.
        std::int32_t size = 2;
        if (const std::int32_t code =
                library.DataReceive(instance_, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(count)))
            return fail(code);
        // The count comes low byte first. Bytes 04 04 give 4 + 4 * 256 = 1028, which is a type 2
        // status answer of four leading bytes and a block of 1024.
        const std::size_t n = count[0] | static_cast<std::size_t>(count[1]) << 8;
        // The body is always sized to its full room and zeroed, so bytes 1 and 2 can be read below
        // even when the answer is shorter, and they then do not look like a refusal.
        body.assign(room, 0);
        if (n > room) return fail(kTelephoneSetupRejected2);  // more than the body can hold
        size = static_cast<std::int32_t>(n);
        if (const std::int32_t code =
                library.DataReceive(instance_, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(body.data())))
            return fail(code);
        // Set only once the body has arrived; on an earlier failure the caller's value is left
        // alone. It is the answer's own length, not the size of `body`, which is always `room`.
        received = n;
        if (body[1] == kRefusal)
            return fail(body[2] == kBusyRefusal ? kTelephoneSetupRejected : kTelephoneSetupRejected2);
        // A failing Close makes the whole exchange fail, even though the answer was complete.
        return library.Close(instance_);
    }

private:
    std::unique_ptr<ConverterBinding> converter_;
    // Zero means that no instance is held.
    PLC_H instance_ = 0;
};

// The CPU type for opening the converter. Any type other than 1 gets the value of type 2, so
// callers check the type beforehand.
std::int32_t ConverterTypeOf(int type) { return type == 1 ? 0x111 : 0x14; }

// The ANSI bytes of a wide text, empty for null. A limit of 0 converts the whole text; any other
// limit is the most bytes to be written before the ending zero.
std::string Ansi(LPCWSTR wide, std::size_t limit = 0) {
    if (wide == nullptr) return std::string();
    const auto* text = reinterpret_cast<const char16_t*>(wide);
    if (limit == 0) {
        // The copy belongs to this function and is released with FreeArray after its bytes are in
        // the string. A null copy gives an empty text.
        char* copy = ToAnsiCopy(text);
        std::string out = copy ? copy : "";
        FreeArray(copy);
        return out;
    }
    std::string buffer(limit + 1, '\0');
    // Cuts the buffer to the count that the conversion returned, so the padding zeros do not
    // become part of the text.
    buffer.resize(ToAnsiInto(buffer.data(), text, limit));
    return buffer;
}

}  // namespace telephone_unit_detail

// Works in three stages: the client's records are copied into a TelephoneSetup and checked, the
// converter turns that into a block, and only then is the port opened and the block sent. A
// failure in the first two stages never touches the line.
HRESULT CTlCommunication::SetupTEL(LONG lTelType, LONG lPortNo, tagSTITELSTATUS* lpstITelStatus, LONG lCommonInfSize,
                                   tagSTITELCOMMONINF* lpstICommonInf, LONG lEntryMesInfSize,
                                   tagSTITELENTRYMESINF* lpstITelEntryMesInf, LONG lCpuMesInfSize,
                                   tagSTITELCPUMESINF* lpstICpuMesInf, LONG* lplRetCode) {
    // All three arrays must be given even when their counts are 0.
    if (!PointersPresent(lplRetCode, lpstITelStatus, lpstICommonInf, lpstITelEntryMesInf, lpstICpuMesInf))
        return E_POINTER;
    telephone_unit_detail::TelephoneCall call;
    // The library is looked for before the type is checked, so with no library a wrong type is
    // also answered with kLibraryNotAvailable.
    if (const std::int32_t code = call.Make()) return Refuse(lplRetCode, code);
    if (lTelType != 1 && lTelType != 2) return Refuse(lplRetCode, kTelephoneSetupRejected);
    // What the block cannot hold is refused before anything is sent: more common entries than it
    // has, negative counts, and a used entry without the message its kind needs.
    if (lCommonInfSize < 0 || lEntryMesInfSize < 0 || lCpuMesInfSize < 0 ||
        lCommonInfSize > static_cast<LONG>(kTelCommonEntries))
        return Refuse(lplRetCode, kArgumentOutOfRange);
    // Starts zero and empty, so entries beyond the client's counts go to the block routine as
    // unused.
    TelephoneSetup setup;
    LONG used = 0;
    for (LONG k = 0; k < lCommonInfSize; ++k) {
        const tagSTITELCOMMONINF& in = lpstICommonInf[k];
        TelCommonEntry& entry = setup.common[static_cast<std::size_t>(k)];
        for (std::size_t n = 0; n < 2; ++n) {
            entry.numbers[n].dataKind = in.stIMasterTelNumber[n].cDataKind;
            entry.numbers[n].text = telephone_unit_detail::Ansi(in.stIMasterTelNumber[n].wTelNumber);
            entry.numbers[n].outsideDigit = in.stIMasterTelNumber[n].cOutSideNumber;
        }
        entry.triggerDevice =
            telephone_unit_detail::Ansi(in.lpwszTriggerDevice, telephone_unit_detail::kDeviceTextBytes);
        entry.triggerCondition = in.wTriggerCondition;
        entry.triggerValue = in.wTriggerValue;
        entry.recordDevice = telephone_unit_detail::Ansi(in.lpwszRecordDevice, telephone_unit_detail::kDeviceTextBytes);
        // The kind of the first number alone decides whether the entry is used and which message
        // it needs. The second number's kind is copied but not looked at here.
        const BYTE kind = entry.numbers[0].dataKind;
        // An unused entry has already been copied, but it neither counts towards the type 1 limit
        // nor needs a message.
        if (kind == 0) continue;
        ++used;
        // Messages are matched to entries by index. With type 2, an entry at index 3 of kind 2
        // needs at least four CPU messages, and one of kind 1 at least four entry messages. Type 1
        // needs an entry message for any used entry.
        const bool needsEntryMessage = lTelType == 1 || kind == 1;
        const bool needsCpuMessage = lTelType == 2 && kind == 2;
        if ((needsEntryMessage && k >= lEntryMesInfSize) || (needsCpuMessage && k >= lCpuMesInfSize))
            return Refuse(lplRetCode, kArgumentOutOfRange);
    }
    // The limit of six applies to used entries, not to the array's length: ten entries of which
    // four have kind 0 pass.
    if (lTelType == 1 && used > static_cast<LONG>(kTelType1Entries)) return Refuse(lplRetCode, kArgumentOutOfRange);
    // Message counts above ten are not refused; the records past the tenth are left unread. The
    // same holds for the CPU messages.
    for (LONG k = 0; k < lEntryMesInfSize && k < static_cast<LONG>(kTelCommonEntries); ++k) {
        TelEntryMessage& m = setup.entryMessages[static_cast<std::size_t>(k)];
        m.waitingTime = lpstITelEntryMesInf[k].cWaitingTime;
        m.message = telephone_unit_detail::Ansi(lpstITelEntryMesInf[k].wMessage);
        m.messageLength = lpstITelEntryMesInf[k].cMessageLength;
    }
    for (LONG k = 0; k < lCpuMesInfSize && k < static_cast<LONG>(kTelCommonEntries); ++k) {
        TelCpuMessage& m = setup.cpuMessages[static_cast<std::size_t>(k)];
        m.waitingTime = lpstICpuMesInf[k].cWainingTime;
        m.messageDevice =
            telephone_unit_detail::Ansi(lpstICpuMesInf[k].lpwszMessageDevice, telephone_unit_detail::kDeviceTextBytes);
        m.deviceSize = lpstICpuMesInf[k].wDeviceSize;
    }
    const tagSTITELSTATUS& s = *lpstITelStatus;
    // The values are matched by position, so their order must stay that of the members of
    // TelLineStatus.
    setup.status = {s.wDisconnectTime,
                    s.cDeviceKind,
                    s.wDeviceValue,
                    telephone_unit_detail::Ansi(s.lpwszStatusDevice, telephone_unit_detail::kDeviceTextBytes),
                    s.cTelKind,
                    s.cRedialTimes,
                    s.cRedialInterval,
                    s.cChangeNumber,
                    telephone_unit_detail::Ansi(s.lpwszATCommand),
                    telephone_unit_detail::Ansi(s.lpwszPassword)};
    ConverterBinding& converter = call.Converter();
    // The converter is needed only while the device texts are turned into codes, so it is opened
    // here and closed again before the serial exchange.
    if (const std::int32_t code = converter.Open(telephone_unit_detail::ConverterTypeOf(lTelType), 0))
        return Answer(lplRetCode, code);
    telephone_unit_detail::ConverterDeviceCodes codes(converter);
    std::vector<BYTE> block;
    // The result is kept and looked at after the converter is closed, so the close happens on
    // failure too. A failed build leaves an incomplete block, which must not be sent.
    const LONG built = BuildTelephoneBlock(lTelType, setup, codes, block);
    (void)converter.Close();
    if (built != 0) return Answer(lplRetCode, built);
    std::vector<BYTE> body;
    std::size_t received = 0;
    const std::int32_t code = call.Exchange(lTelType, lPortNo, TelephoneWriteRequest(lTelType, block),
                                            telephone_unit_detail::kSetupAnswerRoom, body, received);
    // These two codes are set by Exchange itself and go through Refuse like the other refusals
    // made here. Codes from the library, and 0, go through Answer.
    return code == kTelephoneSetupRejected || code == kTelephoneSetupRejected2 ? Refuse(lplRetCode, code)
                                                                               : Answer(lplRetCode, code);
}

// Runs the other way round from SetupTEL: the serial exchange comes first and is closed again,
// then the converter is opened to turn the device codes into texts, and last the client's memory
// is made.
HRESULT CTlCommunication::GetTELStatus(LONG lTelType, LONG lPortNo, tagSTITELSTATUS* lpstITelStatus,
                                       LONG* lplCommonInfSize, tagSTITELCOMMONINF** lppstICommonInf,
                                       LONG* lplEntryMesInfSize, tagSTITELENTRYMESINF** lppstIEntryMesInf,
                                       LONG* lplCpuMesInfSize, tagSTITELCPUMESINF** lppstICpuMesInf, LONG* lplRetCode) {
    // Done before the pointer check, so that a client which ignores the result finds null and not
    // stale pointers after any failure.
    NullOutPointers(lppstICommonInf, lppstIEntryMesInf, lppstICpuMesInf);
    if (!PointersPresent(lplRetCode, lpstITelStatus, lplCommonInfSize, lppstICommonInf, lplEntryMesInfSize,
                         lppstIEntryMesInf, lplCpuMesInfSize, lppstICpuMesInf))
        return E_POINTER;
    telephone_unit_detail::TelephoneCall call;
    if (const std::int32_t code = call.Make()) return Refuse(lplRetCode, code);
    if (lTelType != 1 && lTelType != 2) return Refuse(lplRetCode, kTelephoneSetupRejected);
    std::vector<BYTE> body;
    std::size_t received = 0;
    const std::int32_t code = call.Exchange(lTelType, lPortNo, TelephoneReadRequest(lTelType),
                                            telephone_unit_detail::kStatusAnswerRoom, body, received);
    if (code == kTelephoneSetupRejected || code == kTelephoneSetupRejected2) return Refuse(lplRetCode, code);
    // An error of the line or the library ends the call before the length check, which would
    // otherwise replace its code with a refusal.
    if (code != 0) return Answer(lplRetCode, code);
    // An answer without the whole block: nothing of it is taken.
    if (received < 4 + TelephoneBlockSize(lTelType)) return Refuse(lplRetCode, kTelephoneSetupRejected2);
    ConverterBinding& converter = call.Converter();
    if (const std::int32_t opened = converter.Open(telephone_unit_detail::ConverterTypeOf(lTelType), 0))
        return Answer(lplRetCode, opened);
    telephone_unit_detail::ConverterDeviceCodes codes(converter);
    TelephoneSetup setup;
    // The block follows four leading body bytes. The parser gets no length, so it depends on the
    // check above: at least 516 bytes received for type 1 and 1028 for type 2.
    const LONG parsed = ParseTelephoneBlock(lTelType, body.data() + 4, codes, setup);
    (void)converter.Close();
    if (parsed != 0) return Answer(lplRetCode, parsed);

    // The outputs are made in locals, so the client's status and counts stay untouched unless
    // everything succeeded.
    tagSTITELSTATUS status{};
    LONG commonCount = 0, entryCount = 0, cpuCount = 0;
    tagSTITELCOMMONINF* common = nullptr;
    tagSTITELENTRYMESINF* entries = nullptr;
    tagSTITELCPUMESINF* cpus = nullptr;
    // On failure the function has already freed its blocks, so there is nothing to release here
    // and the client's pointers are still null.
    if (HandOutTelephoneSetup(setup, status, commonCount, common, entryCount, entries, cpuCount, cpus) != 0)
        return Refuse(lplRetCode, kOutOfMemory);
    *lpstITelStatus = status;
    *lplCommonInfSize = commonCount;
    *lplEntryMesInfSize = entryCount;
    *lplCpuMesInfSize = cpuCount;
    *lppstICommonInf = common;
    *lppstIEntryMesInf = entries;
    *lppstICpuMesInf = cpus;
    // From here the client owns the arrays and each text in them; the call's library instance and
    // converter go as `call` leaves scope.
    return Answer(lplRetCode, 0);
}

}  // namespace twr::plcmw
