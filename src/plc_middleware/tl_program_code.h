// CTlProgramCode: converts PLC programs between their editing forms (M-code words, instruction-list
// text, ladder chamber grids, SFC charts, micro-code) and P-code without a PLC, through a code
// converter of its own opened for one CPU type by ChangeInit. The work is marshalling: the COM
// records go into the converter's packed layouts (twin references for their pointers), the
// converter reports sizes, and the results reach the client in task memory.
//
// The packed SFC chart, the SFC ladder block (also the ladder block of a grid), the chamber
// working area, the M-code work area and the timer/counter entries are fixed working areas made
// once with the object: their size never depends on a client's input, and every client size that
// indexes them, and every size the converter reports into them, is checked before it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "outside/plc/abi/plc_twins.h"
#include "plc_middleware/converter_binding.h"
#include "plc_middleware/device_range_table.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// Every method of the program code chain is built.
#define TESSELPC_BUILT_ChangeInit ~, 1
#define TESSELPC_BUILT_GetErrorOffset ~, 1
#define TESSELPC_BUILT_GetPCodeStepSize ~, 1
#define TESSELPC_BUILT_ChangeMToPCode ~, 1
#define TESSELPC_BUILT_ChangeILToPCode ~, 1
#define TESSELPC_BUILT_ChangeLDToPCode ~, 1
#define TESSELPC_BUILT_ChangeSFCToPCode ~, 1
#define TESSELPC_BUILT_ChangeMiconToPCode ~, 1
#define TESSELPC_BUILT_ChangePToMCode ~, 1
#define TESSELPC_BUILT_ChangePToILCode ~, 1
#define TESSELPC_BUILT_ChangePToLDCode ~, 1
#define TESSELPC_BUILT_ChangePToSFCCode ~, 1
#define TESSELPC_BUILT_ChangePToMiconCode ~, 1
#define TESSELPC_BUILT_ChangePToILCodeDev ~, 1
#define TESSELPC_BUILT_SetVersion ~, 1

// The converter's fixed layouts.
inline constexpr std::size_t kSfcBlockBytes = 21512;
inline constexpr std::size_t kSfcChamberCount = 3072;
inline constexpr std::size_t kSfcEntryCount = 512;  // steps, transitions and each pointer table
inline constexpr std::size_t kSfcLadderBlockBytes = 65532;
inline constexpr std::size_t kSfcLadderDataBytes = kSfcLadderBlockBytes - 2;
inline constexpr std::size_t kChamberAreaBytes = 5016;
inline constexpr std::size_t kChamberAreaEntries = kChamberAreaBytes / 8;  // 627
inline constexpr std::size_t kMcodeWorkBytes = 132;
inline constexpr std::size_t kTcEntryCount = 512;

class CTlProgramCode final : public com::ObjectBase, public ICTlProgramCode3 {
public:
    explicit CTlProgramCode(IUnknown* outer);
    ~CTlProgramCode() override;
    TESSELPC_OUTER_IUNKNOWN
    ICTlProgramCode_VERSIONS(TESSELPC_METHODS_OF)

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    // The working areas, made once with the object.
    struct WorkAreas {
        BYTE sfc[kSfcBlockBytes];
        BYTE ladder[kSfcLadderBlockBytes];
        BYTE chambers[kChamberAreaBytes];
        BYTE mcodeWork[kMcodeWorkBytes];
        PlcThreeWords tc[kTcEntryCount];
    };

    // The device range table block handed to the converter (null when empty).
    void* RangeTable() const { return const_cast<BYTE*>(ranges_.Block()); }
    void DropVersions();

    std::unique_ptr<ConverterBinding> converter_;  // null after a failed version hand-over
    bool opened_ = false;
    DeviceRangeTable ranges_;
    std::int32_t* versions_ = nullptr;  // from the array allocator
    LONG versionCount_ = 0;
    std::unique_ptr<WorkAreas> areas_;
};

}  // namespace twr::plcmw
