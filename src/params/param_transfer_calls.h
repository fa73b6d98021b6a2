// Inside the parameter transfers: the object they call, the table lookups they share and their
// common final step. Not for other folders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model_tables.h"
#include "app/param_table.h"
#include "params/param_transfer.h"
#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::params::transfer {

// The object the transfers call (CurrentComm; null when there is none, which the typed calls of
// comm/device_calls.h raise as error 91). Their result codes follow that header: -1 success.
IDispTsSvCommunication* Comm();
// A result code that is neither -1 (success) nor 0 (a run-time error already reported) goes to
// the checker; true when the command must end.
bool Fails(LONG code);
// The range of a parameter as the amplifier gives it (Parameter_GetInfo3).
struct ParameterInfo {
    LONG valueType = 0;
    std::string minimum;
    std::string maximum;
};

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
// A block setting (trimmed) under which the host route writes PA19 only: "100B" to "100F",
// "10AB", "1ABC".
bool IsWriteLockedBlock(const std::string& blockSetting);

// The end of every transfer: mouse pointer back; "0221" and the buttons off when offline.
void FinalStep(ParamTransferView& view);

}  // namespace twr::params::transfer
