#include "app/shared_param_file.h"

#include <cstdio>

#include "app/message_service.h"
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

// Claims the transfer flag; false after message "0314" when another transfer holds it.
bool ClaimTransfer() {
    if (HostTransferBusy != 0) {
        ShowMessage("0314", "", kStyleExclamation, 0);
        return false;
    }
    HostTransferBusy = 1;
    return true;
}

}  // namespace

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
    if (!ClaimTransfer()) return 0;
    int file = 0;
    try {
        const std::int64_t offset = BlockOffset(station);
        std::string block(kSharedStationBlockBytes, '\0');
        if (HostToolKind != 0) {
            // Bytes beyond the image read as zero.
            for (int i = 0; i < kSharedStationBlockBytes; ++i) {
                const std::size_t at = static_cast<std::size_t>(offset + i);
                if (at < HostParamImage.size()) block[static_cast<std::size_t>(i)] = HostParamImage[at];
            }
        } else {
            file = vb::FreeFile();
            vb::Open(SharedParameterFilePath(), vb::OpenMode::Binary, file);
            vb::Get(file, offset + 1, block);
            vb::Close(file);
            file = 0;
        }
        for (int k = 0; k < kSharedStationBlockBytes / 2; ++k) {
            SharedParamWords[static_cast<std::size_t>(k)] =
                TwoHexDigits(static_cast<unsigned char>(block[static_cast<std::size_t>(2 * k)])) +
                TwoHexDigits(static_cast<unsigned char>(block[static_cast<std::size_t>(2 * k + 1)]));
        }
        HostTransferBusy = 0;
        return -1;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        HostTransferBusy = 0;
        ReportFileError(e);
        return 0;
    }
}

std::int16_t WriteSharedParameterFile(std::int16_t station) {
    if (!ClaimTransfer()) return 0;
    int file = 0;
    try {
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
        if (HostToolKind != 0) {
            const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
            if (HostParamImage.size() < end) HostParamImage.resize(end, '\0');
            HostParamImage.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        } else {
            file = vb::FreeFile();
            vb::Open(SharedParameterFilePath(), vb::OpenMode::Binary, file);
            vb::Put(file, offset + 1, bytes);
            vb::Close(file);
            file = 0;
        }
        HostTransferBusy = 0;
        return -1;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        HostTransferBusy = 0;
        ReportFileError(e);
        return 0;
    }
}

void ResetSharedParamFile() { sharedParamFileState = {}; }

}  // namespace twr::app
