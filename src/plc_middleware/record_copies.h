// The copy routines between the COM records (plc_records.h) and their library twins
// (outside/plc/abi/plc_twins.h). A pointer field of a twin carries a twin reference: a "to"
// routine that registers one keeps it in its holder, which drops it (and frees what it points at)
// when the operation is done with the library call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
    // The ANSI copy of the host address (null when the record had none).
    const char* HostText() const { return host_.Get(); }
    // Makes the host field at 64 refer to `text` (which the caller keeps alive until the holder is
    // released) instead; the copy stays owned. False, with the field 0, when no reference can be had.
    bool PointHostAt(const char* text);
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
void CopyDeviceName(const PlcDeviceName& from, tagSTIDEVNAME& to);
void CopyExtDeviceName(const tagSTIEDEVNAME& from, PlcExtDeviceName& to);
void CopyExtDeviceName(const PlcExtDeviceName& from, tagSTIEDEVNAME& to);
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

// Twin references an operation registered for one library call, with the ANSI copies they refer
// to: dropped and freed when the holder goes.
class TwinReferences {
public:
    TwinReferences() = default;
    ~TwinReferences() { Release(); }
    TwinReferences(const TwinReferences&) = delete;
    TwinReferences& operator=(const TwinReferences&) = delete;

    // A reference to `pointer` (0 for null, or when none can be had).
    std::uint32_t Put(const void* pointer);
    // A reference to an ANSI copy of `wide` that the holder owns; 0 for null. False when the copy
    // or its reference cannot be had.
    bool PutText(const char16_t* wide, std::uint32_t& reference);
    void Release();

private:
    std::vector<std::uint32_t> references_;
    std::vector<char*> texts_;
};

// The length of a fixed-width ANSI field of a reply: up to its first zero byte, the whole width
// when the field has none.
std::size_t FieldLength(const char* field, std::size_t width);

// {u16 status, u16 X size, u16 Y size, X + Y u16 values} of a reply of `size` bytes: the three
// words and a task-memory array of the values (the client frees it; a zero-length array for X = Y
// = 0). 0; 0x10000017 when the reply cannot hold X + Y values, 0x10000011 when the array cannot be
// allocated (lpwDeviceNo is null then).
std::int32_t OfflineTestStatusFromReply(const void* reply, std::size_t size, tagSTIOFFLINETESTSTATUS& to);
// The library's 72-byte status buffer (room for 33 values): OfflineTestStatusFromReply of it.
inline constexpr std::size_t kOfflineTestReplyBytes = 72;
bool OfflineTestStatusFromLibrary(const void* reply, tagSTIOFFLINETESTSTATUS& to);
// The numbers, and the 12-byte file name (a name that fills the field taken whole) into
// to.wFileName, which the operation allocated beforehand for 13 characters.
void PartsRunStatusFromLibrary(const PlcPartsRunStatusReply& from, tagSTIPARTSRUNSTATUS& to);
// The numbers, and the name (13 bytes) and title (33 bytes) into the strings the operation
// allocated beforehand (14 and 34 characters); each field is read up to its width at most.
void FileListFromLibrary(const PlcFileListEntry& from, tagSTIFILELIST& to);
// As FileListFromLibrary; the library's wide string at 15 (a twin reference) is handed over
// into lpwszExtra and its reference dropped.
void FileList2FromLibrary(const PlcFileList2Entry& from, tagSTIFILELIST2& to);
// The 64-byte header block: 0xFF fill, length 64, the title item (32 bytes: the ANSI title padded
// with spaces, at most 32 bytes and never half a double-byte character), the CPU-type item and the
// program type.
void HeaderToLibrary(const tagSTICOMMONHEADER& from, PlcCommonHeader& to);
// The title (32 bytes, spaces kept) into to.wTitle, allocated beforehand for 33 characters, the
// CPU type and the program type at the offsets the item lengths give. False, with nothing read,
// when the lengths would put an item outside the block.
bool HeaderFromLibrary(const PlcCommonHeader& from, tagSTICOMMONHEADER& to);
void CopyChamberData(const tagSTICHAMDAT& from, PlcChamberData& to);
void CopyChamberData(const PlcChamberData& from, tagSTICHAMDAT& to);
void SfcChamberToLibrary(const tagSTISFCCHAMDAT& from, PlcSfcChamber& to);
void SfcChamberFromLibrary(const PlcSfcChamber& from, tagSTISFCCHAMDAT& to);
void SfcStepToLibrary(const tagSTISFCSTEPDAT& from, PlcSfcStep& to);
void SfcStepFromLibrary(const PlcSfcStep& from, tagSTISFCSTEPDAT& to);
void SfcTranToLibrary(const tagSTISFCTRANDAT& from, PlcSfcTran& to);
void SfcTranFromLibrary(const PlcSfcTran& from, tagSTISFCTRANDAT& to);
// The 66-byte twin (zero-filled first). A text is written only when its ANSI form with its
// terminator fits its field (12 and 32 bytes); false when one does not (its field stays zero).
bool DeviceOperationToLibrary(const tagSTIDEVICEOPERATION& from, PlcDeviceOperation& to);
// Frees the texts the record holds (task memory), then both texts (each read up to its field's
// width) as new task-memory strings and the numbers. False when a string cannot be allocated.
bool DeviceOperationFromLibrary(const PlcDeviceOperation& from, tagSTIDEVICEOPERATION& to);
// The three byte groups and the three texts (17, 11 and 65 bytes at most) as new task-memory
// strings, freeing the strings the record held. False when a string cannot be allocated.
bool CpuListEntryFromLibrary(const PlcCpuListEntry& from, tagSTICPULISTONETHER& to);
void DriveCapacityFromLibrary(const PlcDriveCapacity& from, tagSTIDRIVECAPACITYINFORMATION& to);
void CopyFourLongs(const PlcDriveLargeSize& from, tagSTIDRIVEINFORMATIONLARGESIZE& to);
// {reference to an ANSI copy of the name (0 for a null name), reference to the data, size}: size
// and data change places. False when the copy or a reference cannot be had.
bool DataLoggingFileToLibrary(const tagSTIDATALOGGINGFILE& from, PlcDataLoggingFile& to, TwinReferences& references);
void CopyTwoWords(const PlcTwoWords& from, tagSTIACCESSPROCEDURERESULT& to);

}  // namespace twr::plcmw
