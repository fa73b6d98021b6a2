// Inside the parameter transfers: the server calls on CurrentComm that they make directly, the
// table lookups they share and their common final step. Not for other folders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model_tables.h"
#include "app/param_table.h"
#include "params/param_transfer.h"
#include "platform/wintypes.h"

namespace twr::params::transfer {

// The server methods, each returning the server's result code. A failing COM status raises
// VbError (the caller's run-time error handler reports it).
LONG GetSize2(LONG group, LONG& size);
LONG Read2(LONG group, LONG top, LONG size);
LONG GetData2(LONG group, LONG index, LONG& valueType, std::string& text);
struct ParameterInfo {
    LONG valueType = 0;
    std::string minimum;
    std::string maximum;
};
LONG GetInfo3(LONG group, LONG index, ParameterInfo& info);
LONG SetData2(LONG group, LONG index, const std::string& text);
LONG Write2(LONG group);
LONG DiagnosisData(LONG index, std::string& text);
LONG GetDIO(LONG type, LONG& data);

// Group number n (1 .. ParamGroupCount) of the table: its GroupNo as a number, its name's two
// letters (" PA" gives "PA"), and whether it is one of the host-only groups.
LONG GroupNoOf(int n);
std::string GroupLetters(int n);
int GroupCountInTable();
app::ParamRecord& Entry(int p, int n);
// Trimmed Value of an entry, and with trailing blanks removed only.
std::string TrimmedValue(int p, int n);
// Entry of the difference and range lists: the group letters, the number as two digits, a blank.
std::string ListEntry(const std::string& letters, int p);
bool HostRoute();

// The end of every transfer: mouse pointer back; "0221" and the buttons off when offline.
void FinalStep(ParamTransferView& view);

}  // namespace twr::params::transfer
