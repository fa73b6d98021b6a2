// The 19 custom interfaces of TsInvCommunication, declared from the member table
// (tsinv_members.def). A newer interface of a family derives from the older one and appends its
// methods, so one vtable of the newest serves every older one.
//
// Argument kinds of the table, each written A_<kind>(name):
//   I2 SHORT, I4 LONG, UI1 BYTE, WSTR an in wide string, PI2 / PI4 an out SHORT / LONG,
//   PWSTR an out wide string in task memory (the caller frees it), AI2 / AUI1 an in array,
//   BUI1 the caller's out byte buffer, PPUI1 / PPI2 an out array in task memory (the caller frees
//   it), OPEN the network open record.
#pragma once
#include "outside/plc/abi/network_open_record.h"
#include "platform/com/interface_decl.h"
#include "platform/wintypes.h"

#define A_I2(n) (I2, n)
#define A_I4(n) (I4, n)
#define A_UI1(n) (UI1, n)
#define A_WSTR(n) (WSTR, n)
#define A_PI2(n) (PI2, n)
#define A_PI4(n) (PI4, n)
#define A_PWSTR(n) (PWSTR, n)
#define A_AI2(n) (AI2, n)
#define A_AUI1(n) (AUI1, n)
#define A_BUI1(n) (BUI1, n)
#define A_PPUI1(n) (PPUI1, n)
#define A_PPI2(n) (PPI2, n)
#define A_OPEN(n) (OPEN, n)

#define TSINV_TYPE_I2 SHORT
#define TSINV_TYPE_I4 LONG
#define TSINV_TYPE_UI1 BYTE
#define TSINV_TYPE_WSTR LPCWSTR
#define TSINV_TYPE_PI2 SHORT*
#define TSINV_TYPE_PI4 LONG*
#define TSINV_TYPE_PWSTR LPWSTR*
#define TSINV_TYPE_AI2 SHORT*
#define TSINV_TYPE_AUI1 BYTE*
#define TSINV_TYPE_BUI1 BYTE*
#define TSINV_TYPE_PPUI1 BYTE**
#define TSINV_TYPE_PPI2 SHORT**
#define TSINV_TYPE_OPEN tagSTIECMOPEN*

// Walking an argument sequence "(I4, lPort)(I2, sType)": PARAMS writes "LONG lPort, SHORT sType,",
// NAMES writes "lPort, sType,"; the (END, ) terminator stops the walk.
#define TSINV_NEXT_I2(x) x
#define TSINV_NEXT_I4(x) x
#define TSINV_NEXT_UI1(x) x
#define TSINV_NEXT_WSTR(x) x
#define TSINV_NEXT_PI2(x) x
#define TSINV_NEXT_PI4(x) x
#define TSINV_NEXT_PWSTR(x) x
#define TSINV_NEXT_AI2(x) x
#define TSINV_NEXT_AUI1(x) x
#define TSINV_NEXT_BUI1(x) x
#define TSINV_NEXT_PPUI1(x) x
#define TSINV_NEXT_PPI2(x) x
#define TSINV_NEXT_OPEN(x) x
#define TSINV_NEXT_END(x)

#define TSINV_PARAMS(seq) TSINV_PARAMS_A seq(END, )
#define TSINV_PARAMS_A(k, n) TSINV_PARAM_##k(n) TSINV_NEXT_##k(TSINV_PARAMS_B)
#define TSINV_PARAMS_B(k, n) TSINV_PARAM_##k(n) TSINV_NEXT_##k(TSINV_PARAMS_A)
#define TSINV_PARAM_END(n)
#define TSINV_PARAM_I2(n) TSINV_TYPE_I2 n,
#define TSINV_PARAM_I4(n) TSINV_TYPE_I4 n,
#define TSINV_PARAM_UI1(n) TSINV_TYPE_UI1 n,
#define TSINV_PARAM_WSTR(n) TSINV_TYPE_WSTR n,
#define TSINV_PARAM_PI2(n) TSINV_TYPE_PI2 n,
#define TSINV_PARAM_PI4(n) TSINV_TYPE_PI4 n,
#define TSINV_PARAM_PWSTR(n) TSINV_TYPE_PWSTR n,
#define TSINV_PARAM_AI2(n) TSINV_TYPE_AI2 n,
#define TSINV_PARAM_AUI1(n) TSINV_TYPE_AUI1 n,
#define TSINV_PARAM_BUI1(n) TSINV_TYPE_BUI1 n,
#define TSINV_PARAM_PPUI1(n) TSINV_TYPE_PPUI1 n,
#define TSINV_PARAM_PPI2(n) TSINV_TYPE_PPI2 n,
#define TSINV_PARAM_OPEN(n) TSINV_TYPE_OPEN n,

#define TSINV_NAMES(seq) TSINV_NAMES_A seq(END, )
#define TSINV_NAMES_A(k, n) TSINV_NAME_##k(n) TSINV_NEXT_##k(TSINV_NAMES_B)
#define TSINV_NAMES_B(k, n) TSINV_NAME_##k(n) TSINV_NEXT_##k(TSINV_NAMES_A)
#define TSINV_NAME_END(n)
#define TSINV_NAME_I2(n) n,
#define TSINV_NAME_I4(n) n,
#define TSINV_NAME_UI1(n) n,
#define TSINV_NAME_WSTR(n) n,
#define TSINV_NAME_PI2(n) n,
#define TSINV_NAME_PI4(n) n,
#define TSINV_NAME_PWSTR(n) n,
#define TSINV_NAME_AI2(n) n,
#define TSINV_NAME_AUI1(n) n,
#define TSINV_NAME_BUI1(n) n,
#define TSINV_NAME_PPUI1(n) n,
#define TSINV_NAME_PPI2(n) n,
#define TSINV_NAME_OPEN(n) n,

// Choosing rows: TSINV_EQ_<a>_<b> is defined only where a and b are one interface.
#define TSINV_SECOND(a, b, ...) b
#define TSINV_IS(...) TSINV_SECOND(__VA_ARGS__, 0, ~)
#define TSINV_IF(bit) TSINV_IF_I(bit)
#define TSINV_IF_I(bit) TSINV_IF_##bit
#define TSINV_IF_1(...) __VA_ARGS__
#define TSINV_IF_0(...)
#define TSINV_EQ_Communication1_Communication1 ~, 1
#define TSINV_EQ_Communication2_Communication2 ~, 1
#define TSINV_EQ_Communication3_Communication3 ~, 1
#define TSINV_EQ_Communication4_Communication4 ~, 1
#define TSINV_EQ_Parameter1_Parameter1 ~, 1
#define TSINV_EQ_Parameter2_Parameter2 ~, 1
#define TSINV_EQ_Parameter3_Parameter3 ~, 1
#define TSINV_EQ_Operation1_Operation1 ~, 1
#define TSINV_EQ_Operation2_Operation2 ~, 1
#define TSINV_EQ_Diagnosis1_Diagnosis1 ~, 1
#define TSINV_EQ_Monitor1_Monitor1 ~, 1
#define TSINV_EQ_Monitor2_Monitor2 ~, 1
#define TSINV_EQ_Monitor3_Monitor3 ~, 1
#define TSINV_EQ_Configuration1_Configuration1 ~, 1
#define TSINV_EQ_Configuration2_Configuration2 ~, 1
#define TSINV_EQ_MachineAnalyzer1_MachineAnalyzer1 ~, 1
#define TSINV_EQ_Generic1_Generic1 ~, 1
#define TSINV_EQ_Generic2_Generic2 ~, 1
#define TSINV_EQ_Buffering1_Buffering1 ~, 1

// A row's method for interface_decl.h: M(name, (parameters..., LONG* plRet)).
#define TSINV_SIGNATURE(args) (TSINV_PARAMS(args) LONG * plRet)
#define TSINV_PICK(t, M, family, version, name, engine, traced, args) \
    TSINV_IF(TSINV_IS(TSINV_EQ_##t##_##family##version))(M(name, TSINV_SIGNATURE(args)))
// The methods a version adds: t is family and version, as Communication3.
#define TSINV_METHODS_OF(t, M) TSINV_MEMBER_TABLE(TSINV_PICK, t, M)

#include "inverter/tsinv_members.def"

#define ITsInvCommunication_METHODS(M) TSINV_METHODS_OF(Communication1, M)
#define ITsInvParameter_METHODS(M) TSINV_METHODS_OF(Parameter1, M)
#define ITsInvOperation_METHODS(M) TSINV_METHODS_OF(Operation1, M)
#define ITsInvDiagnosis_METHODS(M) TSINV_METHODS_OF(Diagnosis1, M)
#define ITsInvMonitor_METHODS(M) TSINV_METHODS_OF(Monitor1, M)
#define ITsInvConfiguration_METHODS(M) TSINV_METHODS_OF(Configuration1, M)
#define ITsInvParameter2_METHODS(M) TSINV_METHODS_OF(Parameter2, M)
#define ITsInvOperation2_METHODS(M) TSINV_METHODS_OF(Operation2, M)
#define ITsInvMonitor2_METHODS(M) TSINV_METHODS_OF(Monitor2, M)
#define ITsInvMachineAnalyzer_METHODS(M) TSINV_METHODS_OF(MachineAnalyzer1, M)
#define ITsInvGeneric_METHODS(M) TSINV_METHODS_OF(Generic1, M)
#define ITsInvConfiguration2_METHODS(M) TSINV_METHODS_OF(Configuration2, M)
#define ITsInvMonitor3_METHODS(M) TSINV_METHODS_OF(Monitor3, M)
#define ITsInvCommunication2_METHODS(M) TSINV_METHODS_OF(Communication2, M)
#define ITsInvParameter3_METHODS(M) TSINV_METHODS_OF(Parameter3, M)
#define ITsInvGeneric2_METHODS(M) TSINV_METHODS_OF(Generic2, M)
#define ITsInvCommunication3_METHODS(M) TSINV_METHODS_OF(Communication3, M)
#define ITsInvBuffering_METHODS(M) TSINV_METHODS_OF(Buffering1, M)
#define ITsInvCommunication4_METHODS(M) TSINV_METHODS_OF(Communication4, M)

// clang-format off
// In the type library's order; the first is the default interface.
TWR_COM_INTERFACE(ITsInvCommunication, IUnknown, "{CDC60470-4B22-11D4-B4AE-006008B0B6AA}", ITsInvCommunication_METHODS)
TWR_COM_INTERFACE(ITsInvParameter, IUnknown, "{CDC60471-4B22-11D4-B4AE-006008B0B6AA}", ITsInvParameter_METHODS)
TWR_COM_INTERFACE(ITsInvOperation, IUnknown, "{CDC60472-4B22-11D4-B4AE-006008B0B6AA}", ITsInvOperation_METHODS)
TWR_COM_INTERFACE(ITsInvDiagnosis, IUnknown, "{CDC60473-4B22-11D4-B4AE-006008B0B6AA}", ITsInvDiagnosis_METHODS)
TWR_COM_INTERFACE(ITsInvMonitor, IUnknown, "{CDC60474-4B22-11D4-B4AE-006008B0B6AA}", ITsInvMonitor_METHODS)
TWR_COM_INTERFACE(ITsInvConfiguration, IUnknown, "{CDC60475-4B22-11D4-B4AE-006008B0B6AA}", ITsInvConfiguration_METHODS)
TWR_COM_INTERFACE(ITsInvParameter2, ITsInvParameter, "{4B4694D0-48CF-11D5-B5D1-006008B0B6AA}", ITsInvParameter2_METHODS)
TWR_COM_INTERFACE(ITsInvOperation2, ITsInvOperation, "{4B4694D1-48CF-11D5-B5D1-006008B0B6AA}", ITsInvOperation2_METHODS)
TWR_COM_INTERFACE(ITsInvMonitor2, ITsInvMonitor, "{4B4694D2-48CF-11D5-B5D1-006008B0B6AA}", ITsInvMonitor2_METHODS)
TWR_COM_INTERFACE(ITsInvMachineAnalyzer, IUnknown, "{4B4694D3-48CF-11D5-B5D1-006008B0B6AA}", ITsInvMachineAnalyzer_METHODS)
TWR_COM_INTERFACE(ITsInvGeneric, IUnknown, "{328C29B0-8AE7-11D5-B64E-006008B0B6AA}", ITsInvGeneric_METHODS)
TWR_COM_INTERFACE(ITsInvConfiguration2, ITsInvConfiguration, "{5B1C6890-97B5-11D6-B7A5-006008B0B6AA}", ITsInvConfiguration2_METHODS)
TWR_COM_INTERFACE(ITsInvMonitor3, ITsInvMonitor2, "{D518FFC2-8663-4F38-B4D9-0F840DE8EB04}", ITsInvMonitor3_METHODS)
TWR_COM_INTERFACE(ITsInvCommunication2, ITsInvCommunication, "{A4CE10B3-562C-4484-827E-D2C58A0F071D}", ITsInvCommunication2_METHODS)
TWR_COM_INTERFACE(ITsInvParameter3, ITsInvParameter2, "{4F793F3E-21C9-47BC-A191-5871CAB1F68B}", ITsInvParameter3_METHODS)
TWR_COM_INTERFACE(ITsInvGeneric2, ITsInvGeneric, "{F8A82E38-75B4-47F6-AE53-16BF79908696}", ITsInvGeneric2_METHODS)
TWR_COM_INTERFACE(ITsInvCommunication3, ITsInvCommunication2, "{EC7DEB59-053C-4DE3-A1D3-465FC6D6D0A1}", ITsInvCommunication3_METHODS)
TWR_COM_INTERFACE(ITsInvBuffering, IUnknown, "{21EA8662-0967-48D3-87D3-30336753BF18}", ITsInvBuffering_METHODS)
TWR_COM_INTERFACE(ITsInvCommunication4, ITsInvCommunication3, "{9618EAAF-0540-4DE0-9A8B-F0A4A332F157}", ITsInvCommunication4_METHODS)
// clang-format on
