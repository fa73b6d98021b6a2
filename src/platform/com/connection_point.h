// Connection points (outgoing event interfaces) and class information.
//
// ConnectionPoint and ConnectionPointContainer are helpers a server object embeds as members:
// their AddRef/Release go to the owning object, so they live exactly as long as it does.
//   - Advise asks the sink for the event interface (refused: CONNECT_E_CANNOTCONNECT) and keeps
//     that reference; the cookie is the sink's place + 1 (a new sink takes the first free place).
//   - Unadvise of a cookie that names no sink: CONNECT_E_NOCONNECTION.
//   - ForEachSink / FireInvoke call the sinks in place order; the sinks present when firing
//     starts are called (one that unadvises meanwhile is skipped), and the failure of one sink
//     does not stop the others.
#pragma once
#include <functional>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/oleauto.h"

struct IConnectionPoint;
struct IEnumConnectionPoints;
struct IEnumConnections;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnections : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

protected:
    ~IEnumConnections() = default;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;

protected:
    ~IProvideClassInfo() = default;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID kIid = twr::com::MakeGuid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::kIid;
inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr const IID& IID_IEnumConnections = IEnumConnections::kIid;
inline constexpr const IID& IID_IEnumConnectionPoints = IEnumConnectionPoints::kIid;
inline constexpr const IID& IID_IProvideClassInfo = IProvideClassInfo::kIid;
inline constexpr const IID& IID_IProvideClassInfo2 = IProvideClassInfo2::kIid;

namespace twr::com {

class ConnectionPointContainer;

class ConnectionPoint final : public IConnectionPoint {
public:
    // owner: the object that embeds this point (not counted); container: its embedded container.
    ConnectionPoint(IUnknown* owner, ConnectionPointContainer* container, REFIID eventIid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    const IID& EventIid() const { return iid_; }
    std::size_t SinkCount() const;
    // Calls fn for every connected sink (the reference obtained for the event interface).
    void ForEachSink(const std::function<void(IUnknown* sink)>& fn);
    // Calls IDispatch::Invoke(dispid, DISPATCH_METHOD) on every sink; answers the number of sinks
    // that returned a failure (firing goes on after a failure).
    int FireInvoke(DISPID dispid, DISPPARAMS* params);
    // Releases every sink (the owner calls this when it is torn down).
    void DisconnectAll();

private:
    IUnknown* owner_;
    ConnectionPointContainer* container_;
    IID iid_;
    std::vector<IUnknown*> places_;  // counted references; null = free place
};

class ConnectionPointContainer final : public IConnectionPointContainer {
public:
    explicit ConnectionPointContainer(IUnknown* owner) : owner_(owner) {}
    ConnectionPointContainer(const ConnectionPointContainer&) = delete;
    ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;
    void Add(ConnectionPoint* point) { points_.push_back(point); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    // Unknown event interface: CONNECT_E_NOCONNECTION.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

private:
    IUnknown* owner_;
    std::vector<ConnectionPoint*> points_;
};

}  // namespace twr::com
