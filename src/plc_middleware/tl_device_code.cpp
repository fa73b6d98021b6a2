#include "plc_middleware/tl_device_code.h"

#include <cstring>
#include <new>

#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace tl_device_code {

// The room the first pass of a P-code operand gets; the converter reports the operand's size.
constexpr std::size_t kScratchBytes = 64;

HRESULT Result(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory || code == kArgumentOutOfRange ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

}  // namespace tl_device_code

std::int32_t DeviceTextReplyToClient(const unsigned char* reply, std::size_t size, LONG& count, SHORT*& out) {
    out = nullptr;
    count = 0;
    if (reply == nullptr || size < 3) return kArgumentOutOfRange;
    const char* text = reinterpret_cast<const char*>(reply + 2);
    const void* end = std::memchr(text, 0, size - 2);
    if (end == nullptr) return kArgumentOutOfRange;  // not ended within the reply
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - text);
    // The UTF-16 form never has more units than the ANSI text has bytes.
    const std::size_t elements = length + 3;
    if (WideSize(text) > length + 1) return kArgumentOutOfRange;
    auto* array = static_cast<SHORT*>(AllocateTaskMemory(elements * sizeof(SHORT)));
    if (array == nullptr) return kOutOfMemory;
    std::memset(array, 0, elements * sizeof(SHORT));
    array[0] = static_cast<SHORT>(static_cast<signed char>(reply[0]));
    array[1] = static_cast<SHORT>(static_cast<signed char>(reply[1]));
    ToWideInto(reinterpret_cast<char16_t*>(array + 2), text);
    out = array;
    count = static_cast<LONG>(elements);
    return 0;
}

CTlDeviceCode::CTlDeviceCode(IUnknown* outer) : ObjectBase(TesselPcModule(), outer) {}

CTlDeviceCode::~CTlDeviceCode() { DropConverter(); }

IUnknown* CTlDeviceCode::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlDeviceCode2>(this)});
}

void CTlDeviceCode::DropConverter() {
    if (!converter_) return;
    if (converter_->OpenedType() != 0) converter_->Close();
    converter_.reset();
}

HRESULT CTlDeviceCode::ChangeInit(LONG lCpuType, WORD wDeviceSize, tagSTIDEVICESET* lpstIDeviceSet, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    DropConverter();
    converter_.reset(new (std::nothrow) ConverterBinding());
    if (!converter_) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = converter_->Open(lCpuType, 0); code != 0) {
        converter_.reset();
        return Answer(lplRetCode, code);
    }
    LONG code = 0;
    if (const HRESULT hr = ranges_.Store(wDeviceSize, lpstIDeviceSet, code); FAILED(hr)) {
        DropConverter();
        return Refuse(lplRetCode, kOutOfMemory);
    }
    return Answer(lplRetCode, 0);
}

// ---- record from P-code

HRESULT CTlDeviceCode::ChangePToDevCode(WORD wPcodeSize, BYTE* lpcPcode, tagSTIDEVNAME* lpstIDevName,
                                        LONG* lplRetCode) {
    if (!lpcPcode || !lpstIDevName || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcDeviceName twin{};
    const std::int32_t code = converter_->ChangePToDevcode(
        static_cast<void*>(lpcPcode), static_cast<std::int32_t>(wPcodeSize), static_cast<void*>(&twin));
    if (code == 0) CopyDeviceName(twin, *lpstIDevName);
    return Answer(lplRetCode, code);
}

HRESULT CTlDeviceCode::ChangePToEDevCode(WORD wPcodeSize, BYTE* lpcPcode, tagSTIEDEVNAME* lpstIEDevName,
                                         LONG* lplRetCode) {
    if (!lpcPcode || !lpstIEDevName || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcExtDeviceName twin{};
    const std::int32_t code = converter_->ChangePToEdevcode(
        static_cast<void*>(lpcPcode), static_cast<std::int32_t>(wPcodeSize), static_cast<void*>(&twin));
    if (code == 0) CopyExtDeviceName(twin, *lpstIEDevName);
    return Answer(lplRetCode, code);
}

// ---- record from text

template <typename Twin, typename Record, typename Convert>
HRESULT CTlDeviceCode::FromText(LPCWSTR text, Record* out, LONG* lplRetCode, Convert convert) {
    if (!text || !out || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    AnsiTextHolder ansi;
    if (!ansi.SetFromWide(text)) return Refuse(lplRetCode, kOutOfMemory);
    Twin twin{};
    const std::int32_t code = convert(ansi.Get(), static_cast<void*>(&twin));
    if (code == 0) {
        if constexpr (sizeof(Twin) == sizeof(PlcDeviceName))
            CopyDeviceName(twin, *out);
        else
            CopyExtDeviceName(twin, *out);
    }
    return Answer(lplRetCode, code);
}

HRESULT CTlDeviceCode::ChangeStrToDevCode(LPCWSTR lpcwszDevice, tagSTIDEVNAME* lpstIDevName, LONG* lplRetCode) {
    return FromText<PlcDeviceName>(lpcwszDevice, lpstIDevName, lplRetCode,
                                   [this](const char* t, void* r) { return converter_->ChangeTextToDevcode(t, r); });
}
HRESULT CTlDeviceCode::ChangeStrToDevCodeEX(LPCWSTR lpcwszDevice, tagSTIDEVNAME* lpstIDevName, LONG* lplRetCode) {
    return FromText<PlcDeviceName>(lpcwszDevice, lpstIDevName, lplRetCode, [this](const char* t, void* r) {
        return converter_->ChangeTextToDevcodeDetailER(t, r);
    });
}
HRESULT CTlDeviceCode::ChangeStrToEDevCode(LPCWSTR lpcwszDevice, tagSTIEDEVNAME* lpstIEDevName, LONG* lplRetCode) {
    return FromText<PlcExtDeviceName>(lpcwszDevice, lpstIEDevName, lplRetCode, [this](const char* t, void* r) {
        return converter_->ChangeTextToEdevcode(t, r);
    });
}
HRESULT CTlDeviceCode::ChangeStrToEDevCodeEX(LPCWSTR lpcwszDevice, tagSTIEDEVNAME* lpstIEDevName, LONG* lplRetCode) {
    return FromText<PlcExtDeviceName>(lpcwszDevice, lpstIEDevName, lplRetCode, [this](const char* t, void* r) {
        return converter_->ChangeTextToEdevcodeDetailER(t, r);
    });
}

// ---- text from record

template <typename Convert>
HRESULT CTlDeviceCode::ToText(LONG* size, SHORT** out, LONG* lplRetCode, Convert convert) {
    NullOutPointers(out);
    if (!size || !out || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    unsigned char reply[kDeviceTextReplyBytes] = {};
    if (const std::int32_t code = convert(static_cast<void*>(reply)); code != 0) return Answer(lplRetCode, code);
    return tl_device_code::Result(lplRetCode, DeviceTextReplyToClient(reply, sizeof reply, *size, *out));
}

HRESULT CTlDeviceCode::ChangeDevToStrCode(tagSTIDEVNAME* lpstIDevName, LONG* lplPcodeSize, SHORT** lppszStrcode,
                                          LONG* lplRetCode) {
    if (!lpstIDevName) return NullOutPointers(lppszStrcode), E_POINTER;
    PlcDeviceName twin{};
    CopyDeviceName(*lpstIDevName, twin);
    return ToText(lplPcodeSize, lppszStrcode, lplRetCode,
                  [&](void* reply) { return converter_->ChangeDevToTextcode(static_cast<void*>(&twin), reply); });
}
HRESULT CTlDeviceCode::ChangeDevToStrCodeEX(tagSTIDEVNAME* lpstIDevName, LONG* lplPcodeSize, SHORT** lppszStrcode,
                                            LONG* lplRetCode) {
    if (!lpstIDevName) return NullOutPointers(lppszStrcode), E_POINTER;
    PlcDeviceName twin{};
    CopyDeviceName(*lpstIDevName, twin);
    return ToText(lplPcodeSize, lppszStrcode, lplRetCode, [&](void* reply) {
        return converter_->ChangeDevToTextcodeDetailER(static_cast<void*>(&twin), reply);
    });
}
HRESULT CTlDeviceCode::ChangeEDevToStrCode(tagSTIEDEVNAME* lpstIEDevName, LONG* lplStrcodeSize, SHORT** lppszStrcode,
                                           LONG* lplRetCode) {
    if (!lpstIEDevName) return NullOutPointers(lppszStrcode), E_POINTER;
    PlcExtDeviceName twin{};
    CopyExtDeviceName(*lpstIEDevName, twin);
    return ToText(lplStrcodeSize, lppszStrcode, lplRetCode,
                  [&](void* reply) { return converter_->ChangeEdevToTextcode(static_cast<void*>(&twin), reply); });
}
HRESULT CTlDeviceCode::ChangeEDevToStrCodeEX(tagSTIEDEVNAME* lpstIEDevName, LONG* lplStrcodeSize, SHORT** lppszStrcode,
                                             LONG* lplRetCode) {
    if (!lpstIEDevName) return NullOutPointers(lppszStrcode), E_POINTER;
    PlcExtDeviceName twin{};
    CopyExtDeviceName(*lpstIEDevName, twin);
    return ToText(lplStrcodeSize, lppszStrcode, lplRetCode, [&](void* reply) {
        return converter_->ChangeEdevToTextcodeDetailER(static_cast<void*>(&twin), reply);
    });
}

// ---- P-code from record

template <typename Convert>
HRESULT CTlDeviceCode::ToPcode(LONG* size, BYTE** out, LONG* lplRetCode, Convert convert) {
    NullOutPointers(out);
    if (!size || !out || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    unsigned char scratch[tl_device_code::kScratchBytes] = {};
    std::int32_t reported = 0;
    if (const std::int32_t code = convert(static_cast<void*>(scratch), &reported); code != 0)
        return Answer(lplRetCode, code);
    if (reported <= 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* block = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(reported)));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t again = reported;
    if (const std::int32_t code = convert(static_cast<void*>(block), &again); code != 0) {
        CoTaskMemFree(block);
        return Answer(lplRetCode, code);
    }
    *out = block;
    *size = reported;
    return Answer(lplRetCode, 0);
}

HRESULT CTlDeviceCode::ChangeDevToPCode(tagSTIDEVNAME* lpstIDevName, LONG* lplPcodeSize, BYTE** lppcPcode,
                                        LONG* lplRetCode) {
    if (!lpstIDevName) return NullOutPointers(lppcPcode), E_POINTER;
    PlcDeviceName twin{};
    CopyDeviceName(*lpstIDevName, twin);
    return ToPcode(lplPcodeSize, lppcPcode, lplRetCode, [&](void* buffer, std::int32_t* size) {
        return converter_->ChangeDevToPcode(static_cast<void*>(&twin), buffer, size);
    });
}
HRESULT CTlDeviceCode::ChangeEDevToPCode(tagSTIEDEVNAME* lpstIEDevName, LONG* lplPcodeSize, BYTE** lppcPcode,
                                         LONG* lplRetCode) {
    if (!lpstIEDevName) return NullOutPointers(lppcPcode), E_POINTER;
    PlcExtDeviceName twin{};
    CopyExtDeviceName(*lpstIEDevName, twin);
    return ToPcode(lplPcodeSize, lppcPcode, lplRetCode, [&](void* buffer, std::int32_t* size) {
        return converter_->ChangeEdevToPcode(static_cast<void*>(&twin), buffer, size);
    });
}

}  // namespace twr::plcmw
