#include "app/shared_param_file.h"

#include <cstdio>

#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

SharedParamFileState sharedParamFileState;

namespace {

constexpr int kStationBlocks = 32;
constexpr int kParamWordsInBlock = 239;

std::int64_t BlockOffset(std::int16_t station) {
    if (station < 1 || station > kStationBlocks) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<std::int64_t>(station - 1) * kSharedStationBlockBytes;
}

std::string TwoHexDigits(unsigned char byte) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    return buffer;
}

unsigned char HexByte(const std::string& digits) {
    if (digits.empty()) return 0;
    return static_cast<unsigned char>(static_cast<std::int32_t>(vb::Val("&H" + digits + "&")) & 0xFF);
}

constexpr int kSharedGroupRows = 11;   // rows 0 to 10 of ParamGroupTable hold the image's groups
constexpr int kBlockSettingWord = 18;  // the parameter-block setting (group 0, number 19)

// "0012" for the file's absence as for the other file errors; the rest as ReportFileError.
void ReportImageError(const vb::VbError& error) {
    if (error.number == vb::VbErrFileNotFound) {
        ShowMessage("0012", std::to_string(error.number) + "\r\n" + error.description, kStyleExclamation, 0);
    } else {
        ReportFileError(error);
    }
}

// The image belongs to the host tool: a missing file is error 53 and is never created, and a
// station block beyond the end of the file or of HostParamImage is an error (nothing is read as
// zeros, nothing extends the image).
void RequireBlock(std::int64_t blockOffset, std::int64_t imageSize, int shortError) {
    if (blockOffset + kSharedStationBlockBytes > imageSize) vb::RaiseVbError(shortError);
}

// Claims the transfer flag; false after message "0314" when another transfer holds it.
bool ClaimTransfer() {
    if (HostTransferBusy) {
        ShowMessage("0314", "", kStyleExclamation, 0);
        return false;
    }
    HostTransferBusy = true;
    return true;
}

// Runs one transfer of the shared image holding the transfer flag: false when another transfer
// holds it ("0314") or when the transfer raised (reported; the flag is given back either way).
template <class Transfer>
bool RunClaimedTransfer(Transfer&& transfer) {
    if (!ClaimTransfer()) return false;
    try {
        transfer();
    } catch (const vb::VbError& e) {
        HostTransferBusy = false;
        ReportImageError(e);
        return false;
    }
    HostTransferBusy = false;
    return true;
}

// A write of the shared image that succeeded tells the launcher when no host tool runs.
std::int16_t FinishSharedWrite(bool written) {
    if (!written) return 0;
    if (HostToolKind == 0) SendLauncherNotice();
    return -1;
}

}  // namespace

std::string ReadSharedImageBytes(std::int64_t offset, int length, int shortError) {
    const std::int64_t block = offset - offset % kSharedStationBlockBytes;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (HostToolKind != 0) {
        RequireBlock(block, static_cast<std::int64_t>(HostParamImage.size()), shortError);
        bytes = HostParamImage.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        return bytes;
    }
    const std::string path = SharedParameterFilePath();
    RequireBlock(block, vb::FileLen(path), shortError);
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Binary, file, 0, vb::OpenAccess::Read);
    try {
        vb::Get(file, offset + 1, bytes);
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return bytes;
}

void WriteSharedImageBytes(std::int64_t offset, const std::string& bytes, std::int64_t blockOffset, int shortError) {
    if (HostToolKind != 0) {
        RequireBlock(blockOffset, static_cast<std::int64_t>(HostParamImage.size()), shortError);
        HostParamImage.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        return;
    }
    const std::string path = SharedParameterFilePath();
    RequireBlock(blockOffset, vb::FileLen(path), shortError);
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Binary, file);
    try {
        vb::Put(file, offset + 1, bytes);
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

void ReportFileError(const vb::VbError& error) {
    const int n = error.number;
    if (n == 52 || (n >= 61 && n <= 71) || n == 75 || n == 76) {
        ShowMessage("0012", std::to_string(n) + "\r\n" + error.description, kStyleExclamation, 0);
    } else {
        ReportRunTimeError(error);
    }
}

std::string SharedParameterFilePath() { return WorkFolder + HostToolCode + "/svparaH.bin"; }

std::int16_t ReadSharedParameterFile(std::int16_t station) {
    const bool read = RunClaimedTransfer([&] {
        const std::string block =
            ReadSharedImageBytes(BlockOffset(station), kSharedStationBlockBytes, vb::VbErrInputPastEnd);
        for (int k = 0; k < kSharedStationBlockBytes / 2; ++k) {
            SharedParamWords[static_cast<std::size_t>(k)] =
                TwoHexDigits(static_cast<unsigned char>(block[static_cast<std::size_t>(2 * k)])) +
                TwoHexDigits(static_cast<unsigned char>(block[static_cast<std::size_t>(2 * k + 1)]));
        }
    });
    return read ? -1 : 0;
}

std::int16_t WriteSharedParameterFile(std::int16_t station) {
    return FinishSharedWrite(RunClaimedTransfer([&] {
        const std::int64_t offset = BlockOffset(station);
        std::string bytes(2 * kParamWordsInBlock, '\0');
        for (int k = 0; k < kParamWordsInBlock; ++k) {
            std::string word = text::Trim(SharedParamWords[static_cast<std::size_t>(k)]);
            // An eight-digit word (a negative value's 32-bit form) gives its low sixteen bits.
            if (word.size() > 4) word = word.substr(word.size() - 4);
            const std::string high = word.substr(0, 2);
            const std::string low = word.size() > 2 ? word.substr(2) : "";
            bytes[static_cast<std::size_t>(2 * k)] = static_cast<char>(HexByte(high));
            bytes[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>(HexByte(low));
        }
        WriteSharedImageBytes(offset, bytes, offset, vb::VbErrInputPastEnd);
    }));
}

std::int16_t WriteSharedParameter(std::int16_t station, std::int16_t group, std::int16_t number,
                                  const std::string& valueText) {
    try {
        if (group < 0 || group >= kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
        // The host keeps no words of the host-only groups.
        if (IsHostOnlyGroupName(ParamGroupTable[static_cast<std::size_t>(group)].GroupName)) return -1;
    } catch (const vb::VbError& e) {
        ReportImageError(e);
        return 0;
    }
    return FinishSharedWrite(RunClaimedTransfer([&] {
        const std::int64_t base = BlockOffset(station);
        const std::string word = text::Trim(valueText);
        // Four digits or fewer: high byte from characters 1-2, low from 3-4; an eight-digit word
        // (a negative value's 32-bit form) gives characters 5-6 and 7-8.
        const std::size_t from = word.size() <= 4 ? 0 : 4;
        const std::string high = text::Mid(word, static_cast<int>(from) + 1, 2);
        const std::string low = text::Mid(word, static_cast<int>(from) + 3, 2);
        std::int64_t position = 0;
        bool found = false;
        for (int row = 0; row < kSharedGroupRows; ++row) {
            const ParamGroupRecord& r = ParamGroupTable[static_cast<std::size_t>(row)];
            if (IsHostOnlyGroupName(r.GroupName)) continue;
            if (row == group) {
                found = true;
                break;
            }
            position += 2 * LeadingNumber(r.ParamCount);
        }
        const int count = LeadingNumber(ParamGroupTable[static_cast<std::size_t>(group)].ParamCount);
        // A parameter the group does not have would land on another parameter's word or on the
        // station's special code.
        if (!found || number < 1 || number > count) vb::RaiseVbError(vb::VbErrSubscript);
        position += 2 * (number - 1);
        if (position + 2 > 2 * kParamWordsInBlock) vb::RaiseVbError(vb::VbErrSubscript);
        std::string bytes(2, '\0');
        bytes[0] = static_cast<char>(HexByte(high));
        bytes[1] = static_cast<char>(HexByte(low));
        WriteSharedImageBytes(base + position, bytes, base, vb::VbErrInputPastEnd);
    }));
}

std::int16_t ReadSharedParameterRecords() {
    // Runs inside other transfers too (the caption is built while a host command or a timer is
    // served): a flag another transfer holds stays as it was found.
    const bool heldBefore = HostTransferBusy;
    HostTransferBusy = true;
    StationBlockSettings = {};
    try {
        for (std::int16_t station = 1; station <= kStationBlocks; ++station) {
            const std::string word =
                ReadSharedImageBytes(BlockOffset(station) + 2 * kBlockSettingWord, 2, vb::VbErrInputPastEnd);
            StationBlockSettings[static_cast<std::size_t>(station - 1)] =
                TwoHexDigits(static_cast<unsigned char>(word[0])) + TwoHexDigits(static_cast<unsigned char>(word[1]));
        }
        HostTransferBusy = heldBefore;
        return -1;
    } catch (const vb::VbError& e) {
        HostTransferBusy = heldBefore;
        ReportImageError(e);
        return 0;
    }
}

void WriteSharedStationBlocks(const std::vector<std::string>& stations,
                              const std::vector<std::array<std::string, 2>>& codes, bool hostListFlag) {
    if (HostTransferBusy) return;
    HostTransferBusy = true;
    try {
        std::vector<std::string> list;
        for (const std::string& entry : hostListFlag ? HostStationList : stations) {
            if (hostListFlag ? text::Trim(entry).empty() : vb::Val(entry) == 0) break;
            list.push_back(entry);
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i >= codes.size()) vb::RaiseVbError(vb::VbErrSubscript);
            const auto station = static_cast<std::int16_t>(vb::Val(list[i]));
            const std::int64_t base = BlockOffset(station);
            std::string bytes(2, '\0');
            for (int b = 0; b < 2; ++b) {
                const double value = vb::Val(codes[i][static_cast<std::size_t>(b)]);
                if (value < 0 || value > 255) vb::RaiseVbError(vb::VbErrOverflow);
                bytes[static_cast<std::size_t>(b)] = static_cast<char>(static_cast<int>(value));
            }
            WriteSharedImageBytes(base + kSharedStationBlockBytes - 2, bytes, base, vb::VbErrInputPastEnd);
        }
        HostTransferBusy = false;
    } catch (const vb::VbError& e) {
        HostTransferBusy = false;
        ReportImageError(e);
    }
}

void ResetSharedParamFile() { sharedParamFileState = {}; }

}  // namespace twr::app
