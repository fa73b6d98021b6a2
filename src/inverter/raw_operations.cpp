#include "inverter/raw_operations.h"

#include <atomic>
#include <cstring>
#include <string>

#include "inverter/engine_codes.h"
#include "platform/com/com.h"
#include "platform/installation/installation.h"
#include "platform/text/utf.h"

namespace twr::inverter {

namespace {

// The longest payload of a terminal frame exchange.
constexpr LONG kLongestTerminalPayload = 1916;

std::atomic<int> serverCodePage{0};

HRESULT RawOperationsFinish(std::int32_t code, LONG* plRet) {
    *plRet = code;
    return code == kEngineOk ? S_OK : S_FALSE;
}

bool IsTerminal(const ConnectionContext& c) { return c.ConnectType() == 2 || c.ConnectType() == 3; }

}  // namespace

text::CodePage ServerCodePage() {
    if (serverCodePage.load() == 0) TakeServerCodePage();
    return static_cast<text::CodePage>(serverCodePage.load());
}

void TakeServerCodePage() { serverCodePage.store(static_cast<int>(install::InstallationCodePage())); }

HRESULT CommandData(ConnectionContext& c, LPCWSTR lpcwszSendData, SHORT sControlCode, SHORT sSumCode,
                    LPWSTR* lppwszReceiveData, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (lppwszReceiveData) *lppwszReceiveData = nullptr;
    if (!lpcwszSendData || !lppwszReceiveData) {
        *plRet = kEngineNullPointer;
        return E_POINTER;
    }
    if (!c.IsOpen()) return RawOperationsFinish(kEngineNotOpen, plRet);
    if (c.ConnectType() == 1 || c.ConnectType() == 4) return RawOperationsFinish(kEngineNotOnType, plRet);
    if (sControlCode < 0 || sControlCode > 4 || sSumCode < 0 || sSumCode > 1)
        return RawOperationsFinish(kEngineBadSelector, plRet);
    const std::string bytes =
        text::ToCodePage(text::Utf16ToUtf8(std::u16string_view(lpcwszSendData)), ServerCodePage());
    std::string answer;
    if (const std::int32_t code = c.RawCommand(sControlCode, sSumCode == 1, bytes, answer))
        return RawOperationsFinish(code, plRet);
    // The answer ends at its length or at its first NUL, as a text of the client does.
    if (const auto nul = answer.find('\0'); nul != std::string::npos) answer.resize(nul);
    LPWSTR text = com::TaskMemString(text::Utf8ToUtf16(text::FromCodePage(answer, ServerCodePage())));
    if (!text) return RawOperationsFinish(kEngineOutOfMemory, plRet);
    *lppwszReceiveData = text;
    return RawOperationsFinish(kEngineOk, plRet);
}

HRESULT SendReceive(ConnectionContext& c, BYTE bDType, LONG lBytesToSend, const BYTE* pbSendData, LONG lBytesToReceive,
                    BYTE* pbReceiveData, LONG* plBytesReceive, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (plBytesReceive) *plBytesReceive = 0;
    if (!pbSendData || !pbReceiveData || !plBytesReceive) {
        *plRet = kEngineNullPointer;
        return E_POINTER;
    }
    if (!c.IsOpen()) return RawOperationsFinish(kEngineNotOpen, plRet);
    if (c.ConnectType() == 4) return RawOperationsFinish(kEngineNotOnType, plRet);
    const LONG high = IsTerminal(c) ? kLongestTerminalPayload : 0x7FFFFFFF;
    if (lBytesToSend < 0 || lBytesToSend > high) return RawOperationsFinish(kEngineBadRawSendLength, plRet);
    if (lBytesToReceive < 0 || lBytesToReceive > high) return RawOperationsFinish(kEngineBadRawReceiveLength, plRet);
    std::string answer;
    const std::string_view bytes(reinterpret_cast<const char*>(pbSendData), static_cast<std::size_t>(lBytesToSend));
    if (const std::int32_t code = c.RawSendReceive(bDType, bytes, static_cast<std::size_t>(lBytesToReceive), answer))
        return RawOperationsFinish(code, plRet);
    const std::size_t n = std::min(answer.size(), static_cast<std::size_t>(lBytesToReceive));
    if (n > 0) std::memcpy(pbReceiveData, answer.data(), n);
    *plBytesReceive = static_cast<LONG>(n);
    return RawOperationsFinish(kEngineOk, plRet);
}

}  // namespace twr::inverter
