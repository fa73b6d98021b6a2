// Typed calls of the servo automation server: one function for every member of the member table
// (outside/svcomm/sv_members.def), declared from its rows, so that code above the communication
// layer never handles BSTR, VARIANT or SAFEARRAY. Each function bears its member's name, takes
// the object first and then the member's arguments in their order, typed by their kind:
//   long / short in   LONG / SHORT                  truth in    bool
//   text in           const std::string& (UTF-8)    text out    std::string& (UTF-8)
//   long / short out  LONG& / SHORT& (in-out)       truth out   bool& (in-out)
//   variant out       double& (in-out; the server's value as a number)
//   array in          const std::vector<LONG | SHORT | BYTE>&
//   array in-out      std::vector<LONG | SHORT | BYTE>&: goes in with its size, holds what came back
// for example
//   LONG Parameter_GetData2(IDispTsSvCommunication* c, LONG lDataType, LONG lGroup, LONG lIndex,
//                           LONG& plValType, std::string& pbstrData);
//
// Result code (the convention of comm/param_io.h): -1 success without a warning; positive the
// server's warning or state bits; negative the server's failure code, which the caller hands to
// CheckComResult. A failing COM status raises VbError (its number is the status), and so does an
// empty object (91): the run-time error the callers' error handlers report. 0 is never returned.
// A route property (put_<name>) returns nothing and raises the same way.
#pragma once
#include <string>
#include <vector>

#include "platform/com/automation_args.h"
#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::comm::device {
// Whether a result code of these calls (or of comm/param_io.h) is the server's failure.
constexpr bool IsFailure(LONG code) { return code < 0 && code != -1; }
}  // namespace twr::comm::device

// The parameters of a typed call, one piece per argument, each starting with a comma.
#define SV_EACH_TYPED(seq) SV_TYPED_A seq(END, )
#define SV_TYPED_A(k, n) SV_TYPED_##k(n) SV_NEXT_##k(SV_TYPED_B)
#define SV_TYPED_B(k, n) SV_TYPED_##k(n) SV_NEXT_##k(SV_TYPED_A)
#define SV_TYPED_END(n)
#define SV_TYPED_L(n) , LONG n
#define SV_TYPED_S(n) , SHORT n
#define SV_TYPED_VB(n) , bool n
#define SV_TYPED_VBNZ(n) , bool n
#define SV_TYPED_BSTR(n) , const std::string& n
#define SV_TYPED_PL(n) , LONG& n
#define SV_TYPED_PS(n) , SHORT& n
#define SV_TYPED_PVB(n) , bool& n
#define SV_TYPED_PBSTR(n) , std::string& n
#define SV_TYPED_PV(n) , double& n
#define SV_TYPED_PSAI_long(n) , const std::vector<LONG>& n
#define SV_TYPED_PSAI_short(n) , const std::vector<SHORT>& n
#define SV_TYPED_PSAI_byte(n) , const std::vector<BYTE>& n
#define SV_TYPED_PSAO_long(n) , std::vector<LONG>& n
#define SV_TYPED_PSAO_short(n) , std::vector<SHORT>& n
#define SV_TYPED_PSAO_byte(n) , std::vector<BYTE>& n

#define SV_PUT_TYPED_A_L LONG
#define SV_PUT_TYPED_A_BSTR const std::string&

namespace twr::comm::device {

#define SV_MEMBER(name, dispid, iface, method, ...) LONG name(IDispTsSvCommunication* c SV_EACH_TYPED(__VA_ARGS__));
#define SV_ARRAY(name, dispid, iface, method, args, outsideParams) \
    LONG name(IDispTsSvCommunication* c SV_EACH_TYPED(args));
#define SV_STORE(name, dispid, ...) LONG name(IDispTsSvCommunication* c SV_EACH_TYPED(__VA_ARGS__));
#define SV_PROPPUT(name, dispid, kind) void put_##name(IDispTsSvCommunication* c, SV_PUT_TYPED_##kind value);
#include "outside/svcomm/sv_members.def"

}  // namespace twr::comm::device
