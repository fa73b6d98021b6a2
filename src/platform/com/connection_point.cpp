// Connection points, their container, and the snapshot enumerators they hand out.
#include "platform/com/connection_point.h"

#include <atomic>
#include <new>

namespace twr::com {

namespace {

// Enumerates a fixed list of counted references. Item must be copyable; Hold/Drop count them.
template <class Itf, class Item>
class SnapshotEnum final : public Itf {
public:
    using HoldFn = void (*)(const Item&);
    SnapshotEnum(std::vector<Item> items, HoldFn hold, HoldFn drop) : items_(std::move(items)), hold_(hold), drop_(drop) {
        for (const Item& i : items_) hold_(i);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IidOf<Itf>())) {
            *ppv = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Next(ULONG celt, Item* out, ULONG* fetched) override {
        if (!out || (celt > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        while (n < celt && pos_ < items_.size()) {
            out[n] = items_[pos_++];
            hold_(out[n]);  // the caller owns what it receives
            ++n;
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        std::size_t left = items_.size() - pos_;
        if (celt > left) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(Itf** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        auto* copy = new (std::nothrow) SnapshotEnum(items_, hold_, drop_);
        if (!copy) return E_OUTOFMEMORY;
        copy->pos_ = pos_;
        *ppEnum = copy;
        return S_OK;
    }

private:
    ~SnapshotEnum() {
        for (const Item& i : items_) drop_(i);
    }
    std::vector<Item> items_;
    HoldFn hold_;
    HoldFn drop_;
    std::size_t pos_ = 0;
    std::atomic<ULONG> refs_{1};
};

using ConnectionsEnum = SnapshotEnum<IEnumConnections, CONNECTDATA>;
using PointsEnum = SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*>;

}  // namespace

ConnectionPoint::ConnectionPoint(IUnknown* owner, ConnectionPointContainer* container, REFIID eventIid)
    : owner_(owner), container_(container), iid_(eventIid) {}

ConnectionPoint::~ConnectionPoint() { DisconnectAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() { return owner_->AddRef(); }
ULONG ConnectionPoint::Release() { return owner_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    *ppCPC = container_;
    if (container_) container_->AddRef();
    return container_ ? S_OK : E_UNEXPECTED;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pUnkSink || !pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    IUnknown* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(iid_, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    std::size_t place = 0;
    while (place < places_.size() && places_[place]) ++place;
    if (place == places_.size()) {
        try {
            places_.push_back(nullptr);
        } catch (const std::bad_alloc&) {
            sink->Release();
            return E_OUTOFMEMORY;
        }
    }
    places_[place] = sink;
    *pdwCookie = static_cast<DWORD>(place + 1);
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
    if (dwCookie == 0 || dwCookie > places_.size() || !places_[dwCookie - 1]) return CONNECT_E_NOCONNECTION;
    IUnknown* sink = places_[dwCookie - 1];
    places_[dwCookie - 1] = nullptr;
    sink->Release();  // last: the sink may call back into this point while it goes
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (std::size_t i = 0; i < places_.size(); ++i)
        if (places_[i]) items.push_back({places_[i], static_cast<DWORD>(i + 1)});
    *ppEnum = new (std::nothrow) ConnectionsEnum(
        std::move(items), [](const CONNECTDATA& d) { d.pUnk->AddRef(); }, [](const CONNECTDATA& d) { d.pUnk->Release(); });
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

std::size_t ConnectionPoint::SinkCount() const {
    std::size_t n = 0;
    for (IUnknown* s : places_)
        if (s) ++n;
    return n;
}

void ConnectionPoint::ForEachSink(const std::function<void(IUnknown* sink)>& fn) {
    const std::size_t n = places_.size();
    for (std::size_t i = 0; i < n && i < places_.size(); ++i) {
        if (!places_[i]) continue;
        ComPtr<IUnknown> hold(places_[i]);  // the sink may unadvise while it is called
        fn(hold.Get());
    }
}

int ConnectionPoint::FireInvoke(DISPID dispid, DISPPARAMS* params) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    int failures = 0;
    ForEachSink([&](IUnknown* sink) {
        // The kept reference is the event interface, a dispatch interface.
        auto* disp = static_cast<IDispatch*>(sink);
        HRESULT hr = disp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params ? params : &none,
                                  nullptr, nullptr, nullptr);
        if (FAILED(hr)) ++failures;
    });
    return failures;
}

void ConnectionPoint::DisconnectAll() {
    std::vector<IUnknown*> sinks;
    sinks.swap(places_);
    for (IUnknown* s : sinks)
        if (s) s->Release();
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<IConnectionPoint*> items(points_.begin(), points_.end());
    *ppEnum = new (std::nothrow) PointsEnum(
        std::move(items), [](IConnectionPoint* const& p) { p->AddRef(); }, [](IConnectionPoint* const& p) { p->Release(); });
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    for (ConnectionPoint* p : points_)
        if (IsEqualIID(p->EventIid(), riid)) {
            p->AddRef();
            *ppCP = p;
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

}  // namespace twr::com
