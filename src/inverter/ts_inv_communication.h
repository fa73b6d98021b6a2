// The COM class of the inverter server TesselInv, TsInvCommunication, and its registration: the
// class keys, the type library's keys, and the seven older versions of the class rerouted to it.
// Each object owns one connection context and counts in the process's trace writer. The class
// implements the newest interface of each of the nine families (tsinv_interfaces.h); a query for an
// older one of a family is answered by the newest's pointer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "inverter/connection_context.h"
#include "inverter/tsinv_interfaces.h"
#include "platform/com/server.h"

namespace twr::inverter {

inline constexpr CLSID CLSID_TsInvCommunication = com::MakeGuid("{EA33C78F-30EC-4F79-A684-5E212437DA76}");
inline constexpr GUID LIBID_TESSELINVLib = com::MakeGuid("{47EC0818-F73B-42CA-9193-6D21BFB4E68A}");

// The server's module: its live objects and locks.
com::Module& TesselInvModule();

// A member's declaration in the class.
#define TSINV_DECLARE(t, M, family, version, name, engine, traced, args) HRESULT name TSINV_SIGNATURE(args) override;

class TsInvCommunication final : public com::ObjectBase,
                                 public ITsInvCommunication4,
                                 public ITsInvParameter3,
                                 public ITsInvOperation2,
                                 public ITsInvDiagnosis,
                                 public ITsInvMonitor3,
                                 public ITsInvConfiguration2,
                                 public ITsInvMachineAnalyzer,
                                 public ITsInvGeneric2,
                                 public ITsInvBuffering {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }
    TSINV_MEMBER_TABLE(TSINV_DECLARE, ~, ~)

    // Creates the process's trace writer when there is none, writes the creation line and creates
    // the connection context.
    explicit TsInvCommunication(IUnknown* outer);
    ConnectionContext& Context() { return *context_; }

protected:
    // Finishes the context (an open link closed), writes the release line and lets go of the writer.
    ~TsInvCommunication() override;
    IUnknown* FindInterface(REFIID riid) override;

private:
    std::unique_ptr<ConnectionContext> context_;
};

// An older version of the class: its ProgID and class identity.
struct OldVersion {
    std::string progId;
    CLSID clsid;
};
// The seven older versions, .1 to .7, in the order they are rerouted.
const std::vector<OldVersion>& OldVersions();

// The class keys and the type library's keys written for the module at `modulePath`, then each old
// version rerouted; a failing version does not stop the others. The OR of the results.
HRESULT RegisterTesselInv(const std::string& modulePath, const std::vector<OldVersion>& oldVersions);
// The class keys and the type library's keys removed (a failure returned), then the rerouting of each
// old version taken away (the old versions' keys stay). The OR of the results.
HRESULT UnregisterTesselInv(const std::vector<OldVersion>& oldVersions);

}  // namespace twr::inverter
