// CTlMonitoring: the object with which a client watches PLC devices cyclically. It opens a link,
// registers a list of device names or one device block, starts the monitoring and reads the latest
// values whenever it likes; the cyclic reading runs in the monitoring logger behind the object's
// monitoring channel (monitoring_channel.h). Beside the channel it holds an instance of the
// communication library of its own, for the baud-rate query and the program-monitor and
// read-condition registrations.
//
// The object joins both helper programs at construction and leaves them at its release, in every
// case. An object released while open gives its slot back to the logger first, so slots do not
// leak. The telephone password is held in memory only and wiped when the object goes; it reaches
// the logger through the channel's open parameters, which only the user's own processes can open.
#pragma once
#include <cstdint>
#include <memory>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/converter_binding.h"
#include "plc_middleware/host_address.h"
#include "plc_middleware/monitoring_channel.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The built methods of the monitoring and device-monitor chains (all of them).
#define TESSELPC_BUILT_Open ~, 1
#define TESSELPC_BUILT_SimpleOpen ~, 1
#define TESSELPC_BUILT_Close ~, 1
#define TESSELPC_BUILT_SetTELPassword ~, 1
#define TESSELPC_BUILT_GetBaudrateStatus ~, 1
#define TESSELPC_BUILT_SetWaitingCount ~, 1
#define TESSELPC_BUILT_SetMonitorOption ~, 1
#define TESSELPC_BUILT_SetTransientPathInformation ~, 1
#define TESSELPC_BUILT_SetMonitorOptions ~, 1
#define TESSELPC_BUILT_MonitorEntryDeviceRandom ~, 1
#define TESSELPC_BUILT_MonitorEntryDeviceBlock ~, 1
#define TESSELPC_BUILT_MonitorFree ~, 1
#define TESSELPC_BUILT_MonitorStart ~, 1
#define TESSELPC_BUILT_MonitorStop ~, 1
#define TESSELPC_BUILT_MonitorRead ~, 1
// The device access control interface shares its method names with the communication object's,
// which builds its own set of them: this class picks its four by a list of its own, so that what
// the other class builds cannot change what this one declares.
#define TL_MONITORING_BUILT_ProgramRegist ~, 1
#define TL_MONITORING_BUILT_ProgramFree ~, 1
#define TL_MONITORING_BUILT_ConditionRegist ~, 1
#define TL_MONITORING_BUILT_ConditionFree ~, 1
#define TL_MONITORING_METHOD(name, params) \
    TESSELPC_CAT(TESSELPC_CHOOSE_, TESSELPC_PROBE_(TL_MONITORING_BUILT_##name))(name, params)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class CTlMonitoring final : public com::ObjectBase,
                            public ICTlMonitoring5,
                            public ICTlDeviceMonitor,
                            public ICTlDeviceAccessCtrl {
public:
    explicit CTlMonitoring(IUnknown* outer);
    ~CTlMonitoring() override;
    TESSELPC_OUTER_IUNKNOWN
    // clang-format off
    ICTlMonitoring_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDeviceMonitor_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDeviceAccessCtrl_METHODS(TL_MONITORING_METHOD)
        // clang-format on

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    // Steps 1 to 5 of Open and SimpleOpen: the checks, the record, the host text, the channel.
    HRESULT OpenChannel(tagSTIECMOPEN* open, LONG cycleTime, bool ready, LibraryOpenRecord& record, LONG* lplRetCode);
    // The device methods' check: either open state.
    bool CheckEitherOpen(LONG* lplRetCode, HRESULT& hr) const;

    std::unique_ptr<ConverterBinding> converter_;  // made and freed with the object, not otherwise used
    PLC_H instance_ = 0;
    std::unique_ptr<MonitoringChannel> channel_;
    bool initialised_ = false;
    bool opened_ = false;
    bool simpleOpened_ = false;
    // The values the registered devices deliver: the names of a list, the length of a block.
    std::uint32_t valueCount_ = 0;
    char hostText_[kHostBufferSize] = {};
    TelephonePassword telPassword_;
    DWORD waitingCount_ = 0;
    LONG firstMonitorOption_ = 1;
    // Handed to the logger as it stands; zero until set.
    PlcTransientPath transientPath_{};
    LONG secondMonitorOption_ = 0;
};

#pragma GCC diagnostic pop

}  // namespace twr::plcmw
