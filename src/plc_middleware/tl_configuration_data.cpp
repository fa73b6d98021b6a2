#include "plc_middleware/tl_configuration_data.h"

#include <algorithm>
#include <cstring>

#include "platform/com/com.h"
#include "platform/com/oleauto.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/method_frame.h"

namespace twr::plcmw {

namespace tl_configuration_data {

// The field names and types of a selection as the client receives them: an array of pointers to
// 8-bit names and an array of 32-bit types, all task memory. False, with nothing left allocated,
// when some memory cannot be had.
bool HandOutFields(const PlcFieldInformation& info, LONG count, char**& names, LONG*& types) {
    names = static_cast<char**>(AllocateTaskMemory(static_cast<std::size_t>(count) * sizeof(char*)));
    types = static_cast<LONG*>(AllocateTaskMemory(static_cast<std::size_t>(count) * sizeof(LONG)));
    bool ok = names != nullptr && types != nullptr;
    LONG made = 0;
    for (; ok && made < count; ++made) {
        const char* name = info.fieldNames[made] != nullptr ? info.fieldNames[made] : "";
        const std::size_t bytes = std::strlen(name) + 1;
        names[made] = static_cast<char*>(AllocateTaskMemory(bytes));
        if (names[made] == nullptr) {
            ok = false;
            break;
        }
        std::memcpy(names[made], name, bytes);
        types[made] = info.fieldTypes[made];
    }
    if (ok) return true;
    for (LONG i = 0; names != nullptr && i < made; ++i) CoTaskMemFree(names[i]);
    CoTaskMemFree(names);
    CoTaskMemFree(types);
    names = nullptr;
    types = nullptr;
    return false;
}

void FreeFields(char**& names, LONG*& types, LONG count) {
    for (LONG i = 0; names != nullptr && i < count; ++i) CoTaskMemFree(names[i]);
    CoTaskMemFree(names);
    CoTaskMemFree(types);
    names = nullptr;
    types = nullptr;
}

}  // namespace tl_configuration_data

CTlConfigurationData::CTlConfigurationData(IUnknown* outer)
    : ObjectBase(TesselPcModule(), outer), binder_(std::make_unique<ProductDataBaseBinder>()) {}

CTlConfigurationData::~CTlConfigurationData() {
    binder_->DBTerminate(binder_->Handle());
    binder_.reset();
}

IUnknown* CTlConfigurationData::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlConfigurationData>(this)});
}

HRESULT CTlConfigurationData::Open(LPCWSTR lpszLanguage, LPCWSTR lpszMaker, LPCWSTR lpszUnitClass, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    return Answer(lplRetCode, binder_->DBOpen(binder_->Handle(), lpszLanguage, lpszMaker, lpszUnitClass));
}

HRESULT CTlConfigurationData::Close(LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    const std::int32_t code = binder_->DBClose(binder_->Handle());
    binder_->DBTerminate(binder_->Handle());
    return Answer(lplRetCode, code);
}

HRESULT CTlConfigurationData::Extract(LPCWSTR lpszSIL, LONG* lplRecordCount, LONG* lplCount, char*** lpppszName,
                                      LONG** lpplType, LONG* lplRetCode) {
    NullOutPointers(lpppszName, lpplType);
    if (!lpszSIL || !lplRecordCount || !lplCount || !lpppszName || !lpplType || !lplRetCode) return E_POINTER;
    PlcFieldInformation info{};
    if (const std::int32_t code = binder_->DBExtract(binder_->Handle(), lpszSIL, lplRecordCount, &info); code != 0)
        return Answer(lplRetCode, code);
    const LONG count = std::max<LONG>(info.fieldCount, 0);
    const bool handed = (count == 0 || (info.fieldNames && info.fieldTypes)) &&
                        tl_configuration_data::HandOutFields(info, count, *lpppszName, *lpplType);
    const std::int32_t released = binder_->DBFieldInformationRelease(binder_->Handle(), &info);
    if (!handed) return Refuse(lplRetCode, kOutOfMemory);
    if (released != 0) {
        tl_configuration_data::FreeFields(*lpppszName, *lpplType, count);
        return Answer(lplRetCode, released);
    }
    *lplCount = count;
    fieldCount_ = count;
    recordsRead_ = false;
    return Answer(lplRetCode, 0);
}

HRESULT CTlConfigurationData::Sort(LPCWSTR lpszKeyFieldName, LONG lDirection, LONG* lplRetCode) {
    if (!lpszKeyFieldName || !lplRetCode) return E_POINTER;
    const std::int32_t code = binder_->DBSort(binder_->Handle(), lpszKeyFieldName, lDirection);
    if (code == 0) recordsRead_ = false;
    return Answer(lplRetCode, code);
}

HRESULT CTlConfigurationData::GetData(LONG lCount, BYTE* lpRecordBuffer, LONG* lplRetCode) {
    if (!lpRecordBuffer || !lplRetCode) return E_POINTER;
    if (lCount < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    // The library writes one value per field of the selection, whatever the client's count.
    const std::size_t slots = static_cast<std::size_t>(std::max(lCount, fieldCount_));
    auto* values = static_cast<VARIANT*>(AllocateArray(std::max<std::size_t>(slots, 1) * sizeof(VARIANT)));
    if (values == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    for (std::size_t i = 0; i < slots; ++i) VariantInit(&values[i]);
    const std::int32_t code = recordsRead_ ? binder_->DBReadNext(binder_->Handle(), static_cast<void*>(values))
                                           : binder_->DBReadFirst(binder_->Handle(), static_cast<void*>(values));
    auto* client = reinterpret_cast<VARIANT*>(lpRecordBuffer);
    for (std::size_t i = 0; i < slots; ++i) {
        if (code == 0 && i < static_cast<std::size_t>(lCount)) {
            client[i] = values[i];  // moved: the client owns the value now
        } else {
            VariantClear(&values[i]);
        }
    }
    FreeArray(values);
    if (code == 0) recordsRead_ = true;
    return Answer(lplRetCode, code);
}

}  // namespace twr::plcmw
