// SAFEARRAY: creation, bounds, locking, element access with copies, destruction.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/com/oleauto.h"

namespace {

// Before the descriptor: the element type in the last 4 bytes, or an interface array's IID in all 16.
constexpr std::size_t kPrefix = 16;

ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// The flags the creating functions set: interface arrays keep their interface's IID, every other
// array its element type, both in the bytes before the descriptor.
USHORT FeaturesOf(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR: return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN: return FADF_HAVEIID | FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_HAVEIID | FADF_DISPATCH;
    case VT_VARIANT: return FADF_HAVEVARTYPE | FADF_VARIANT;
    default: return FADF_HAVEVARTYPE;
    }
}

unsigned char* PrefixOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kPrefix; }

std::size_t DescriptorSize(UINT cDims) { return sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND); }

std::size_t ElementCount(const SAFEARRAY* psa) {
    std::size_t n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
    return n;
}

// Frees what element i owns.
void ClearElement(SAFEARRAY* psa, std::size_t i) {
    unsigned char* p = static_cast<unsigned char*>(psa->pvData) + i * psa->cbElements;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR b;
        std::memcpy(&b, p, sizeof b);
        SysFreeString(b);
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* u;
        std::memcpy(&u, p, sizeof u);
        if (u) u->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
        VariantClear(reinterpret_cast<VARIANT*>(p));
    }
    std::memset(p, 0, psa->cbElements);
}

// Offset of an element; false when an index is outside its bounds. rgIndices[0] indexes the
// leftmost dimension (kept last in the descriptor), which varies fastest in memory.
bool OffsetOf(const SAFEARRAY* psa, const LONG* idx, std::size_t& offset) {
    std::size_t pos = 0;
    std::size_t stride = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
        long long rel = static_cast<long long>(idx[d]) - b.lLbound;
        if (rel < 0 || rel >= static_cast<long long>(b.cElements)) return false;
        pos += static_cast<std::size_t>(rel) * stride;
        stride *= b.cElements;
    }
    offset = pos * psa->cbElements;
    return true;
}

SAFEARRAY* AllocDescriptor(VARTYPE vt, UINT cDims) {
    void* block = std::calloc(1, kPrefix + DescriptorSize(cDims));
    if (!block) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(static_cast<unsigned char*>(block) + kPrefix);
    psa->fFeatures = FeaturesOf(vt);
    if (psa->fFeatures & FADF_HAVEIID) {
        const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        std::memcpy(PrefixOf(psa), &iid, sizeof iid);
    } else {
        DWORD stored = vt;
        std::memcpy(reinterpret_cast<unsigned char*>(psa) - sizeof(DWORD), &stored, sizeof stored);
    }
    psa->cDims = static_cast<USHORT>(cDims);
    psa->cbElements = ElementSize(vt);
    return psa;
}

void FreeDescriptor(SAFEARRAY* psa) { std::free(reinterpret_cast<unsigned char*>(psa) - kPrefix); }

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    if (cDims == 0 || cDims > 0xFFFF || !rgsabound || ElementSize(vt) == 0) return nullptr;
    SAFEARRAY* psa = AllocDescriptor(vt, cDims);
    if (!psa) return nullptr;
    // The caller lists the leftmost dimension first; the descriptor keeps them in reverse order.
    for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
    std::size_t count = 1;
    for (UINT i = 0; i < cDims; ++i) {
        std::size_t n = psa->rgsabound[i].cElements;
        if (n != 0 && count > (std::size_t(1) << 40) / n) {
            FreeDescriptor(psa);
            return nullptr;
        }
        count *= n;
    }
    psa->pvData = std::calloc(count == 0 ? 1 : count, psa->cbElements);
    if (!psa->pvData) {
        FreeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    std::size_t n = ElementCount(psa);
    if (psa->pvData)
        for (std::size_t i = 0; i < n; ++i) ClearElement(psa, i);
    std::free(psa->pvData);
    FreeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    if (psa->fFeatures & FADF_HAVEVARTYPE) {
        DWORD stored;
        std::memcpy(&stored, reinterpret_cast<unsigned char*>(psa) - sizeof(DWORD), sizeof stored);
        *pvt = static_cast<VARTYPE>(stored);
        return S_OK;
    }
    if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* pguid) {
    if (!psa || !pguid || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
    std::memcpy(pguid, PrefixOf(psa), sizeof *pguid);
    return S_OK;
}

HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID guid) {
    if (!psa || !(psa->fFeatures & FADF_HAVEIID)) return E_INVALIDARG;
    std::memcpy(PrefixOf(psa), &guid, sizeof guid);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    VARTYPE vt;
    if (FAILED(SafeArrayGetVartype(psa, &vt))) return E_INVALIDARG;
    SAFEARRAY* copy = AllocDescriptor(vt, psa->cDims);
    if (!copy) return E_OUTOFMEMORY;
    if ((psa->fFeatures & FADF_HAVEIID) && (copy->fFeatures & FADF_HAVEIID))
        std::memcpy(PrefixOf(copy), PrefixOf(psa), sizeof(IID));
    std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
    std::size_t n = ElementCount(psa);
    copy->pvData = std::calloc(n == 0 ? 1 : n, copy->cbElements);
    if (!copy->pvData) {
        FreeDescriptor(copy);
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char* from = static_cast<unsigned char*>(psa->pvData) + i * psa->cbElements;
        unsigned char* to = static_cast<unsigned char*>(copy->pvData) + i * copy->cbElements;
        if (copy->fFeatures & FADF_BSTR) {
            BSTR b;
            std::memcpy(&b, from, sizeof b);
            BSTR c = b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b)) : nullptr;
            if (b && !c) {
                SafeArrayDestroy(copy);
                return E_OUTOFMEMORY;
            }
            std::memcpy(to, &c, sizeof c);
        } else if (copy->fFeatures & FADF_VARIANT) {
            HRESULT hr = VariantCopy(reinterpret_cast<VARIANT*>(to), reinterpret_cast<VARIANT*>(from));
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
        } else {
            std::memcpy(to, from, copy->cbElements);
            if (copy->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
                IUnknown* u;
                std::memcpy(&u, to, sizeof u);
                if (u) u->AddRef();
            }
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks >= 65535) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
    if (!psa || !rgIndices || !ppvData) return E_INVALIDARG;
    std::size_t offset;
    if (!OffsetOf(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    *ppvData = static_cast<unsigned char*>(psa->pvData) + offset;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !rgIndices || !pv) return E_INVALIDARG;
    std::size_t offset;
    if (!OffsetOf(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    const unsigned char* p = static_cast<unsigned char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR b;
        std::memcpy(&b, p, sizeof b);
        BSTR c = b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b)) : nullptr;
        if (b && !c) return E_OUTOFMEMORY;
        std::memcpy(pv, &c, sizeof c);
    } else if (psa->fFeatures & FADF_VARIANT) {
        VARIANT* out = static_cast<VARIANT*>(pv);
        VariantInit(out);
        return VariantCopy(out, reinterpret_cast<const VARIANT*>(p));
    } else {
        std::memcpy(pv, p, psa->cbElements);
        if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            IUnknown* u;
            std::memcpy(&u, p, sizeof u);
            if (u) u->AddRef();
        }
    }
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    std::size_t offset;
    if (!OffsetOf(psa, rgIndices, offset)) return DISP_E_BADINDEX;
    unsigned char* p = static_cast<unsigned char*>(psa->pvData) + offset;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR src = static_cast<BSTR>(pv);
        BSTR c = src ? SysAllocStringByteLen(reinterpret_cast<const char*>(src), SysStringByteLen(src)) : nullptr;
        if (src && !c) return E_OUTOFMEMORY;
        ClearElement(psa, offset / psa->cbElements);
        std::memcpy(p, &c, sizeof c);
    } else if (psa->fFeatures & FADF_VARIANT) {
        if (!pv) return E_INVALIDARG;
        return VariantCopy(reinterpret_cast<VARIANT*>(p), static_cast<const VARIANT*>(pv));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* u = static_cast<IUnknown*>(pv);
        if (u) u->AddRef();
        ClearElement(psa, offset / psa->cbElements);
        std::memcpy(p, &u, sizeof u);
    } else {
        if (!pv) return E_INVALIDARG;
        std::memcpy(p, pv, psa->cbElements);
    }
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
    if (!psa || !psaboundNew) return E_INVALIDARG;
    if (psa->cLocks > 0 || (psa->fFeatures & FADF_FIXEDSIZE)) return DISP_E_ARRAYISLOCKED;
    // The last dimension (rgsabound[0]) varies slowest: its elements are whole blocks of the other
    // dimensions, so the kept elements stay where they are and the block only grows or shrinks.
    std::size_t block = 1;
    for (USHORT i = 1; i < psa->cDims; ++i) block *= psa->rgsabound[i].cElements;
    const std::size_t oldCount = block * psa->rgsabound[0].cElements;
    const std::size_t newCount = block * psaboundNew->cElements;
    if (psaboundNew->cElements != 0 && block > (std::size_t(1) << 40) / psaboundNew->cElements) return E_OUTOFMEMORY;
    for (std::size_t i = newCount; i < oldCount; ++i) ClearElement(psa, i);
    if (newCount != oldCount) {
        void* fresh = std::realloc(psa->pvData, (newCount == 0 ? 1 : newCount) * psa->cbElements);
        if (!fresh) return E_OUTOFMEMORY;
        psa->pvData = fresh;
        if (newCount > oldCount)
            std::memset(static_cast<unsigned char*>(fresh) + oldCount * psa->cbElements, 0,
                        (newCount - oldCount) * psa->cbElements);
    }
    psa->rgsabound[0] = *psaboundNew;
    return S_OK;
}
