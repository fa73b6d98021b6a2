// The inverter automation facade's published interface: the dual interface
// IDispTsInvCommunication, declared from the member table of TsInvCommunication
// (tsinv_members.def) with automation types, followed by the 30 property puts of the network-link
// settings. Slot 7 on, in dispatch-id order 1-109.
//
// A table row becomes one member named family, underscore, method (the Communication family keeps
// the server's names). Its arguments take automation types: I2 short, I4 long, WSTR an in BSTR,
// PI2 / PI4 a written short* / long*, PWSTR an out BSTR*. The rows whose arguments are arrays or
// the open record (SendReceive, the buffering's SetData and GetData, SetSeamlessProtocol) are
// declared by hand below.
#pragma once
#include "inverter/tsinv_interfaces.h"
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

// The automation parameter of a table kind (the C++ names stay the table's).
#define TSAUT_DISP_I2(n) SHORT n,
#define TSAUT_DISP_I4(n) LONG n,
#define TSAUT_DISP_UI1(n) BYTE n,
#define TSAUT_DISP_WSTR(n) BSTR n,
#define TSAUT_DISP_PI2(n) SHORT *n,
#define TSAUT_DISP_PI4(n) LONG *n,
#define TSAUT_DISP_PWSTR(n) BSTR *n,
#define TSAUT_DISP_END(n)
#define TSAUT_DISP(seq) TSAUT_DISP_A seq(END, )
#define TSAUT_DISP_A(k, n) TSAUT_DISP_##k(n) TSINV_NEXT_##k(TSAUT_DISP_B)
#define TSAUT_DISP_B(k, n) TSAUT_DISP_##k(n) TSINV_NEXT_##k(TSAUT_DISP_A)

// The member's name: family_method, the link set-up members as the server names them.
#define TSAUT_NAME_Communication(m) m
#define TSAUT_NAME_Parameter(m) Parameter_##m
#define TSAUT_NAME_Operation(m) Operation_##m
#define TSAUT_NAME_Diagnosis(m) Diagnosis_##m
#define TSAUT_NAME_Monitor(m) Monitor_##m
#define TSAUT_NAME_Configuration(m) Configuration_##m
#define TSAUT_NAME_MachineAnalyzer(m) MachineAnalyzer_##m
#define TSAUT_NAME_Generic(m) Generic_##m
#define TSAUT_NAME_Buffering(m) Buffering_##m

// Rows declared by hand (their arguments are arrays or settings kept by the facade).
#define TSAUT_OWN_Generic_SendReceive ~, 1
#define TSAUT_OWN_Buffering_SetData ~, 1
#define TSAUT_OWN_Buffering_GetData ~, 1
#define TSAUT_OWN_Communication_SetSeamlessProtocol ~, 1
#define TSAUT_IS_OWN(family, name) TSINV_IS(TSAUT_OWN_##family##_##name)
#define TSAUT_UNLESS(bit) TSAUT_UNLESS_I(bit)
#define TSAUT_UNLESS_I(bit) TSAUT_UNLESS_##bit
#define TSAUT_UNLESS_0(...) __VA_ARGS__
#define TSAUT_UNLESS_1(...)

// The 30 property puts in dispatch-id order: the record's 29 fields (index into the kept record)
// and the start I/O number.
#define TSAUT_PROPERTY_TABLE(P)        \
    P(NetworkNumber, L, 0)             \
    P(StationNumber, L, 1)             \
    P(UnitNumber, L, 2)                \
    P(ConnectUnitNumber, L, 3)         \
    P(IONumber, L, 4)                  \
    P(CpuType, L, 5)                   \
    P(UnitType, L, 6)                  \
    P(PacketType, L, 7)                \
    P(ProtocolType, L, 8)              \
    P(PortNumber, L, 9)                \
    P(BaudRate, L, 10)                 \
    P(DataBits, L, 11)                 \
    P(Parity, L, 12)                   \
    P(StopBits, L, 13)                 \
    P(Control, L, 14)                  \
    P(HostAddress, BSTR, -1)           \
    P(CpuTimeOut, L, 15)               \
    P(TimeOut, L, 16)                  \
    P(SumCheck, L, 17)                 \
    P(SourceNetworkNumber, L, 18)      \
    P(SourceStationNumber, L, 19)      \
    P(DestinationPortNumber, L, 20)    \
    P(DestinationIONumber, L, 21)      \
    P(ConnectChannelNumber, L, 22)     \
    P(MultiDropChannelNumber, L, 23)   \
    P(ThroughNetworkType, L, 24)       \
    P(IntelligentPreferenceBit, L, 25) \
    P(DidPropertyBit, L, 26)           \
    P(DsidPropertyBit, L, 27)          \
    P(StartIO, L, 28)
#define TSAUT_PUT_TYPE_L LONG
#define TSAUT_PUT_TYPE_BSTR BSTR

#define TSAUT_DECLARE(t, M, family, version, name, engine, traced, args) \
    TSAUT_UNLESS(TSAUT_IS_OWN(family, name))                             \
    (virtual HRESULT TSAUT_NAME_##family(name)(TSAUT_DISP(args) LONG * plRet) = 0;)
#define TSAUT_DECLARE_OWN(t, M, family, version, name, engine, traced, args) \
    TSINV_IF(TSAUT_IS_OWN(family, name))(TSAUT_OWN_DECL_##family##_##name)
#define TSAUT_DECLARE_ROW(t, M, family, version, name, engine, traced, args) \
    TSAUT_DECLARE(t, M, family, version, name, engine, traced, args)         \
    TSAUT_DECLARE_OWN(t, M, family, version, name, engine, traced, args)

#define TSAUT_OWN_DECL_Generic_SendReceive                                                                \
    virtual HRESULT Generic_SendReceive(BYTE bDType, SAFEARRAY** psaSendData, SAFEARRAY** psaReceiveData, \
                                        LONG* plBytesReceive, LONG* plRet) = 0;
#define TSAUT_OWN_DECL_Buffering_SetData \
    virtual HRESULT Buffering_SetData(SAFEARRAY** psDigitalChNo, SAFEARRAY** psAnalogChNo, LONG* plRet) = 0;
#define TSAUT_OWN_DECL_Buffering_GetData                                                                            \
    virtual HRESULT Buffering_GetData(SAFEARRAY** ppbCycle, SAFEARRAY** ppbTrip, SAFEARRAY** ppbDigitalCh,          \
                                      SAFEARRAY** ppsAnalogCh1, SAFEARRAY** ppsAnalogCh2, SAFEARRAY** ppsAnalogCh3, \
                                      SAFEARRAY** ppsAnalogCh4, LONG* plRet) = 0;
#define TSAUT_OWN_DECL_Communication_SetSeamlessProtocol                                                              \
    virtual HRESULT SetSeamlessProtocol(                                                                              \
        LONG lNetworkNumber, LONG lStationNumber, LONG lUnitNumber, LONG lConnectUnitNumber, LONG lIONumber,          \
        LONG lCpuType, LONG lUnitType, LONG lPacketType, LONG lProtocolType, LONG lPortNumber, LONG lBaudRate,        \
        LONG lDataBits, LONG lParity, LONG lStopBits, LONG lControl, BSTR bstrHostAddress, LONG lCpuTimeOut,          \
        LONG lTimeOut, LONG lSumCheck, LONG lSourceNetworkNumber, LONG lSourceStationNumber,                          \
        LONG lDestinationPortNumber, LONG lDestinationIONumber, LONG lConnectChannelNumber,                           \
        LONG lMultiDropChannelNumber, LONG lThroughNetworkType, LONG lIntelligentPreferenceBit, LONG lDidPropertyBit, \
        LONG lDsidPropertyBit, LONG lStartIO, LONG* plRet) = 0;

struct IDispTsInvCommunication : IDispatch {
    static constexpr IID kIid = twr::com::MakeGuid("{44FECFF5-B24B-491E-A775-B5B2BFC1106C}");
    TSINV_MEMBER_TABLE(TSAUT_DECLARE_ROW, ~, ~)
#define TSAUT_DECLARE_PUT(name, kind, index) virtual HRESULT put_##name(TSAUT_PUT_TYPE_##kind value) = 0;
    TSAUT_PROPERTY_TABLE(TSAUT_DECLARE_PUT)
#undef TSAUT_DECLARE_PUT

protected:
    ~IDispTsInvCommunication() = default;
};

namespace twr::inverter {

inline constexpr CLSID CLSID_DispTsInvCommunication = com::MakeGuid("{26269A60-0C3A-4132-B43C-822AE2B6787E}");
inline constexpr GUID LIBID_TSINVAUTLib = com::MakeGuid("{FE6363A1-1951-45C7-9DD1-AD4E386361EE}");
inline constexpr const char* kTsInvAutProgId = "TsInvAut.DispTsInvCommunication.9";
inline constexpr const char* kTsInvAutVersionIndependentProgId = "TsInvAut.DispTsInvCommunication";
inline constexpr const char* kTsInvAutClassDescription = "DispTsInvCommunication Class";
inline constexpr int kTsInvAutMemberCount = 109;

}  // namespace twr::inverter
