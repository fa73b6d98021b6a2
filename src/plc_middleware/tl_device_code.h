// CTlDeviceCode: converts PLC device names between the text a user writes, their record forms
// (tagSTIDEVNAME, the extended tagSTIEDEVNAME with its modifiers) and the device's P-code operand,
// without a PLC, through a code converter of its own that ChangeInit makes and opens for one CPU
// type. Before a successful ChangeInit every conversion answers 0x10000002.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "plc_middleware/converter_binding.h"
#include "plc_middleware/device_range_table.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The converter's text reply, {i8, i8, zero-terminated ANSI text}, as the client receives it: a
// task-memory array of 16-bit elements, the two values widened with their sign, then the text in
// UTF-16 with its terminator; `count` is the text's length in bytes + 3. A reply whose text is not
// ended within its `size` bytes answers 0x10000017 and hands out nothing; memory that cannot be had
// 0x10000011. `out` is null unless the answer is 0.
std::int32_t DeviceTextReplyToClient(const unsigned char* reply, std::size_t size, LONG& count, SHORT*& out);

// The converter's device text reply is 32 bytes.
inline constexpr std::size_t kDeviceTextReplyBytes = 32;

// Every method of the device code chain is built.
#define TESSELPC_BUILT_ChangeInit ~, 1
#define TESSELPC_BUILT_ChangePToDevCode ~, 1
#define TESSELPC_BUILT_ChangeStrToDevCode ~, 1
#define TESSELPC_BUILT_ChangePToEDevCode ~, 1
#define TESSELPC_BUILT_ChangeStrToEDevCode ~, 1
#define TESSELPC_BUILT_ChangeDevToPCode ~, 1
#define TESSELPC_BUILT_ChangeDevToStrCode ~, 1
#define TESSELPC_BUILT_ChangeEDevToPCode ~, 1
#define TESSELPC_BUILT_ChangeEDevToStrCode ~, 1
#define TESSELPC_BUILT_ChangeStrToDevCodeEX ~, 1
#define TESSELPC_BUILT_ChangeStrToEDevCodeEX ~, 1
#define TESSELPC_BUILT_ChangeDevToStrCodeEX ~, 1
#define TESSELPC_BUILT_ChangeEDevToStrCodeEX ~, 1

class CTlDeviceCode final : public com::ObjectBase, public ICTlDeviceCode2 {
public:
    explicit CTlDeviceCode(IUnknown* outer);
    ~CTlDeviceCode() override;
    TESSELPC_OUTER_IUNKNOWN
    ICTlDeviceCode_VERSIONS(TESSELPC_METHODS_OF)

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    void DropConverter();
    // The text forms: the wide text as ANSI into `convert(text, reply twin)`.
    template <typename Twin, typename Record, typename Convert>
    HRESULT FromText(LPCWSTR text, Record* out, LONG* lplRetCode, Convert convert);
    // The record into its twin, the 32-byte text reply handed to the client.
    template <typename Convert>
    HRESULT ToText(LONG* size, SHORT** out, LONG* lplRetCode, Convert convert);
    // The two passes of a P-code operand into task memory.
    template <typename Convert>
    HRESULT ToPcode(LONG* size, BYTE** out, LONG* lplRetCode, Convert convert);

    std::unique_ptr<ConverterBinding> converter_;  // made by ChangeInit
    DeviceRangeTable ranges_;
};

}  // namespace twr::plcmw
