// Argument lists of an automation facade's member table turned into code (the servo server's
// outside/svcomm/sv_members.def uses them).
//
// In the table every argument is written A_<kind>(name); here it becomes a tuple (kind, name),
// so a row's argument list is a sequence "(L, lPort) (L, lBaudRate)" that passes through other
// macros as one argument. SV_EACH_<family>(seq) walks such a sequence and writes one piece per
// argument, each ending in a comma (the caller puts plRet or a terminator after it):
//   OUTP   the parameter as the outside server receives it   LONG lPort,
//   DISP   the parameter of the automation interface         VARIANT_BOOL vbFlag,
//   NAME   the name alone                                    lPort,
//   KIND   the kind as a type for templates                  twr::com::arg::L,
//   IDL    the type-library text of the parameter             "[in] long lPort, "
#pragma once

#define A_L(n) (L, n)
#define A_S(n) (S, n)
#define A_VB(n) (VB, n)
#define A_VBNZ(n) (VBNZ, n)
#define A_BSTR(n) (BSTR, n)
#define A_PL(n) (PL, n)
#define A_PS(n) (PS, n)
#define A_PVB(n) (PVB, n)
#define A_PBSTR(n) (PBSTR, n)
#define A_PV(n) (PV, n)
#define A_PSAI(n, elem) (PSAI_##elem, n)
#define A_PSAO(n, elem) (PSAO_##elem, n)

// Walking a sequence: each step writes its piece and names the next step, until the (END, )
// terminator that SV_EACH appends.
#define SV_NEXT_L(x) x
#define SV_NEXT_S(x) x
#define SV_NEXT_VB(x) x
#define SV_NEXT_VBNZ(x) x
#define SV_NEXT_BSTR(x) x
#define SV_NEXT_PL(x) x
#define SV_NEXT_PS(x) x
#define SV_NEXT_PVB(x) x
#define SV_NEXT_PBSTR(x) x
#define SV_NEXT_PV(x) x
#define SV_NEXT_PSAI_long(x) x
#define SV_NEXT_PSAI_short(x) x
#define SV_NEXT_PSAI_byte(x) x
#define SV_NEXT_PSAO_long(x) x
#define SV_NEXT_PSAO_short(x) x
#define SV_NEXT_PSAO_byte(x) x
#define SV_NEXT_END(x)

#define SV_EACH_OUTP(seq) SV_OUTP_A seq(END, )
#define SV_OUTP_A(k, n) SV_OUTP_##k(n) SV_NEXT_##k(SV_OUTP_B)
#define SV_OUTP_B(k, n) SV_OUTP_##k(n) SV_NEXT_##k(SV_OUTP_A)
#define SV_OUTP_END(n)
#define SV_OUTP_L(n) LONG n,
#define SV_OUTP_S(n) SHORT n,
#define SV_OUTP_VB(n) LONG n,
#define SV_OUTP_VBNZ(n) LONG n,
#define SV_OUTP_BSTR(n) LPCOLESTR n,
#define SV_OUTP_PL(n) LONG *n,
#define SV_OUTP_PS(n) SHORT *n,
#define SV_OUTP_PVB(n) LONG *n,
#define SV_OUTP_PBSTR(n) LPOLESTR *n,
#define SV_OUTP_PV(n) VARIANT *n,

#define SV_EACH_DISP(seq) SV_DISP_A seq(END, )
#define SV_DISP_A(k, n) SV_DISP_##k(n) SV_NEXT_##k(SV_DISP_B)
#define SV_DISP_B(k, n) SV_DISP_##k(n) SV_NEXT_##k(SV_DISP_A)
#define SV_DISP_END(n)
#define SV_DISP_L(n) LONG n,
#define SV_DISP_S(n) SHORT n,
#define SV_DISP_VB(n) VARIANT_BOOL n,
#define SV_DISP_VBNZ(n) VARIANT_BOOL n,
#define SV_DISP_BSTR(n) BSTR n,
#define SV_DISP_PL(n) LONG *n,
#define SV_DISP_PS(n) SHORT *n,
#define SV_DISP_PVB(n) VARIANT_BOOL *n,
#define SV_DISP_PBSTR(n) BSTR *n,
#define SV_DISP_PV(n) VARIANT *n,
#define SV_DISP_PSAI_long(n) SAFEARRAY **n,
#define SV_DISP_PSAI_short(n) SAFEARRAY **n,
#define SV_DISP_PSAI_byte(n) SAFEARRAY **n,
#define SV_DISP_PSAO_long(n) SAFEARRAY **n,
#define SV_DISP_PSAO_short(n) SAFEARRAY **n,
#define SV_DISP_PSAO_byte(n) SAFEARRAY **n,

#define SV_EACH_NAME(seq) SV_NAME_A seq(END, )
#define SV_NAME_A(k, n) SV_NAME_##k(n) SV_NEXT_##k(SV_NAME_B)
#define SV_NAME_B(k, n) SV_NAME_##k(n) SV_NEXT_##k(SV_NAME_A)
#define SV_NAME_END(n)
#define SV_NAME_L(n) n,
#define SV_NAME_S(n) n,
#define SV_NAME_VB(n) n,
#define SV_NAME_VBNZ(n) n,
#define SV_NAME_BSTR(n) n,
#define SV_NAME_PL(n) n,
#define SV_NAME_PS(n) n,
#define SV_NAME_PVB(n) n,
#define SV_NAME_PBSTR(n) n,
#define SV_NAME_PV(n) n,
#define SV_NAME_PSAI_long(n) n,
#define SV_NAME_PSAI_short(n) n,
#define SV_NAME_PSAI_byte(n) n,
#define SV_NAME_PSAO_long(n) n,
#define SV_NAME_PSAO_short(n) n,
#define SV_NAME_PSAO_byte(n) n,

#define SV_EACH_KIND(seq) SV_KIND_A seq(END, )
#define SV_KIND_A(k, n) SV_KIND_##k(n) SV_NEXT_##k(SV_KIND_B)
#define SV_KIND_B(k, n) SV_KIND_##k(n) SV_NEXT_##k(SV_KIND_A)
#define SV_KIND_END(n)
#define SV_KIND_L(n) twr::com::arg::L,
#define SV_KIND_S(n) twr::com::arg::S,
#define SV_KIND_VB(n) twr::com::arg::VB,
#define SV_KIND_VBNZ(n) twr::com::arg::VBNZ,
#define SV_KIND_BSTR(n) twr::com::arg::BSTR,
#define SV_KIND_PL(n) twr::com::arg::PL,
#define SV_KIND_PS(n) twr::com::arg::PS,
#define SV_KIND_PVB(n) twr::com::arg::PVB,
#define SV_KIND_PBSTR(n) twr::com::arg::PBSTR,
#define SV_KIND_PV(n) twr::com::arg::PV,

// Every by-reference argument is in-out except the input arrays; plRet is the return value.
#define SV_EACH_IDL(seq) SV_IDL_A seq(END, )
#define SV_IDL_A(k, n) SV_IDL_##k(n) SV_NEXT_##k(SV_IDL_B)
#define SV_IDL_B(k, n) SV_IDL_##k(n) SV_NEXT_##k(SV_IDL_A)
#define SV_IDL_END(n)
#define SV_IDL_L(n) "[in] long " #n ", "
#define SV_IDL_S(n) "[in] short " #n ", "
#define SV_IDL_VB(n) "[in] VARIANT_BOOL " #n ", "
#define SV_IDL_VBNZ(n) "[in] VARIANT_BOOL " #n ", "
#define SV_IDL_BSTR(n) "[in] BSTR " #n ", "
#define SV_IDL_PL(n) "[in, out] long* " #n ", "
#define SV_IDL_PS(n) "[in, out] short* " #n ", "
#define SV_IDL_PVB(n) "[in, out] VARIANT_BOOL* " #n ", "
#define SV_IDL_PBSTR(n) "[in, out] BSTR* " #n ", "
#define SV_IDL_PV(n) "[in, out] VARIANT* " #n ", "
#define SV_IDL_PSAI_long(n) "[in] SAFEARRAY(long)* " #n ", "
#define SV_IDL_PSAI_short(n) "[in] SAFEARRAY(short)* " #n ", "
#define SV_IDL_PSAI_byte(n) "[in] SAFEARRAY(unsigned char)* " #n ", "
#define SV_IDL_PSAO_long(n) "[in, out] SAFEARRAY(long)* " #n ", "
#define SV_IDL_PSAO_short(n) "[in, out] SAFEARRAY(short)* " #n ", "
#define SV_IDL_PSAO_byte(n) "[in, out] SAFEARRAY(unsigned char)* " #n ", "
