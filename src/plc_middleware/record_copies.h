// The copy routines between the COM records (plc_records.h) and their library twins
// (outside/plc/abi/plc_twins.h). A pointer field of a twin carries a twin reference: a "to"
// routine that registers one keeps it in its holder, which drops it (and frees what it points at)
// when the operation is done with the library call.
#pragma once
#include <cstdint>

#include "outside/plc/abi/plc_twins.h"
#include "plc_middleware/plc_records.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

// The library open record of a network open record, with the ANSI copy of the host address that
// its field at 64 refers to; both go with the holder.
class LibraryOpenRecord {
public:
    LibraryOpenRecord() = default;
    ~LibraryOpenRecord() { Release(); }
    LibraryOpenRecord(const LibraryOpenRecord&) = delete;
    LibraryOpenRecord& operator=(const LibraryOpenRecord&) = delete;

    PlcOpenRecord* Get() { return &record_; }
    const PlcOpenRecord& Record() const { return record_; }
    // Drops the host reference and frees the copy; the record is zeroed.
    void Release();

private:
    friend int OpenRecordToLibrary(const tagSTIECMOPEN& open, LibraryOpenRecord& twin);
    PlcOpenRecord record_{};
    AnsiTextHolder host_;
};

// The 128-byte library open record: length 0x80, the 29 fields at their offsets, at 64 a twin
// reference to an ANSI copy of the host address (0 when it is null), 0 at 76 and 84. 1, or 0 when
// the copy or its reference cannot be had (the twin is then released).
int OpenRecordToLibrary(const tagSTIECMOPEN& open, LibraryOpenRecord& twin);

void CopyDeviceName(const tagSTIDEVNAME& from, PlcDeviceName& to);
void CopyExtDeviceName(const tagSTIEDEVNAME& from, PlcExtDeviceName& to);
void CopyCpuTime(const tagSTICPUTIME& from, PlcCpuTime& to);
void CopyCpuTime(const PlcCpuTime& from, tagSTICPUTIME& to);
void CpuStatusFromLibrary(const PlcCpuStatusReply& from, tagSTICPUSTATUS& to);
// The request twin of a multiple-CPU information: the management mode and a twin reference to
// `unitTypes` (the server's four words), which the caller drops after the call.
void MultipleInformationToLibrary(const tagSTIMULTIPLEINFORMATION& from, std::uint16_t* unitTypes,
                                  PlcMultipleInformation& to);
void MultipleInformationFromLibrary(const PlcMultipleInformation& from, const std::uint16_t* unitTypes,
                                    tagSTIMULTIPLEINFORMATION& to);
void ParameterInformationFromLibrary(const PlcParameterInformationReply& from, tagSTIPARAMETERINFORMATION& to);
void TripleFromLibrary(const PlcTripleReply& from, tagSTIPARAMETERADDRESS& to);
void TripleFromLibrary(const PlcTripleReply& from, tagSTITRACESTATUS& to);
void TripleFromLibrary(const PlcTripleReply& from, tagSTIDRIVEINFORMATION& to);
void StepNameToLibrary(const tagSTISTEPNAME& from, PlcStepName& to);
void StepNameToLibrary(const tagSTISTEPNUMBER& from, PlcStepName& to);
// The 22-byte remote status: length 0x16, the fields, the status replaced by its registration
// status flag.
void RemoteStatusToLibrary(const tagSTIREMOTESTATUS& from, PlcRemoteStatus& to);
void CopyThreeWords(const tagSTISFCSTEPBREAK& from, PlcThreeWords& to);
void CopyThreeWords(const PlcThreeWords& from, tagSTISFCSTEPBREAK& to);
void CopyThreeWords(const tagSTITCVALUE& from, PlcThreeWords& to);
void CopyThreeWords(const PlcThreeWords& from, tagSTITCVALUE& to);

}  // namespace twr::plcmw
