#include "inverter/configuration_operations.h"

#include <string>

#include "inverter/engine_codes.h"
#include "inverter/inverter_words.h"
#include "inverter/network_link.h"
#include "inverter/operation_frame.h"
#include "inverter/raw_operations.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace twr::inverter {

namespace {

using namespace operation;

// Answer characters as a new wide string in task memory; null when it cannot be allocated.
LPWSTR NewText(std::string_view bytes) {
    return com::TaskMemString(text::Utf8ToUtf16(text::FromCodePage(bytes, ServerCodePage())));
}

// The common head of the methods of this file that have no network form.
std::int32_t Head(const ConnectionContext& c) { return Common(c, false); }

HRESULT ConfigurationOperationsWrite(ConnectionContext& c, const char* command, const std::string& data, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    return Finish(c.WriteCommand(true, command, data), plRet);
}

HRESULT ReleaseLevel(ConnectionContext& c, const char* commandName, const char* wordName, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::uint16_t command = 0, word = 0;
    if (!ReadInverterWord(commandName, command) || !ReadInverterWord(wordName, word))
        return Finish(kEngineNotOnType, plRet);
    return Finish(c.WriteCommand(true, Hex16(command), Hex16(word), true), plRet);
}

}  // namespace

// ---- configuration

HRESULT GetModelCode(ConnectionContext& c, SHORT* psModel, SHORT* psCapacity, SHORT* psVoltage, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psModel, psCapacity, psVoltage)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = c.ReadCommand(true, "0500", "", 8, answer)) return Finish(e, plRet);
    *psModel = Short(AnswerField(answer, 0, 2));
    *psCapacity = Short(AnswerField(answer, 2, 4));
    *psVoltage = Short(AnswerField(answer, 6, 1));
    return Finish(kEngineOk, plRet);
}

HRESULT GetOption(ConnectionContext& c, SHORT sIndex, LPWSTR* lppwszOption, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, lppwszOption)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    if (sIndex < 1 || sIndex > 3) return Finish(kEngineOutOfRange, plRet);
    std::string command, answer;
    Hex(0x061F + sIndex, 4, command);
    if (const std::int32_t e = c.ReadCommand(true, command, "", 4, answer)) return Finish(e, plRet);
    LPWSTR text = NewText(answer);
    if (!text) return Finish(kEngineOutOfMemory, plRet);
    *lppwszOption = text;
    return Finish(kEngineOk, plRet);
}

HRESULT SetPuCode(ConnectionContext& c, SHORT sCode, LPCWSTR lpcwszVersion, LPCWSTR lpcwszSubNum, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!lpcwszVersion || !lpcwszSubNum) {
        *plRet = kEngineNullPointer;
        return E_POINTER;
    }
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string code;
    if (!Hex(sCode, 2, code)) return Finish(kEngineBadSelector, plRet);
    const auto ansi = [](LPCWSTR text) {
        return text::ToCodePage(text::Utf16ToUtf8(std::u16string_view(text)), ServerCodePage());
    };
    std::string version = ansi(lpcwszVersion), subNumber = ansi(lpcwszSubNum);
    if (version.size() != 4 || subNumber.size() != 1) return Finish(kEngineBadTextLength, plRet);
    std::string data = code + version + subNumber + "0";
    // Upper case for the ASCII letters only: the second byte of a double-byte character stays.
    const bool doubleBytes = ServerCodePage() == text::CodePage::Cp932;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const auto byte = static_cast<unsigned char>(data[k]);
        if (doubleBytes && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC))) {
            ++k;
        } else if (byte >= 'a' && byte <= 'z') {
            data[k] = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return Finish(c.WriteCommand(true, "8500", data), plRet);
}

HRESULT GetVersion(ConnectionContext& c, SHORT sType, LPWSTR* lppwszVersion, LPWSTR* lppwszSubNum, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, lppwszVersion, lppwszSubNum)) return E_POINTER;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    std::string version, subNumber;
    if (OnNetwork(c)) {
        if (const std::int32_t e = NetGetVersion(c, sType, version, subNumber)) return Finish(e, plRet);
    } else {
        if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
        std::string command, answer;
        Hex(0x0FD0 + sType, 4, command);
        if (const std::int32_t e = c.ReadCommand(true, command, "", 8, answer)) return Finish(e, plRet);
        version = answer.substr(4, 4);
        subNumber = answer.substr(0, 1);
    }
    LPWSTR v = NewText(version), s = NewText(subNumber);
    if (!v || !s) {
        CoTaskMemFree(v);
        CoTaskMemFree(s);
        return Finish(kEngineOutOfMemory, plRet);
    }
    *lppwszVersion = v;
    *lppwszSubNum = s;
    return Finish(kEngineOk, plRet);
}

HRESULT GetRegionCode(ConnectionContext& c, SHORT* psCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psCode)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = c.ReadCommand(true, "0FD1", "", 8, answer)) return Finish(e, plRet);
    *psCode = static_cast<SHORT>(static_cast<signed char>(answer[1]));
    return Finish(kEngineOk, plRet);
}

// ---- access levels and function information

HRESULT ReleaseLevel2(ConnectionContext& c, LONG* plRet) {
    return ReleaseLevel(c, invsim::Level2CommandName, invsim::Level2WordName, plRet);
}

HRESULT ReleaseLevel3(ConnectionContext& c, LONG* plRet) {
    return ReleaseLevel(c, invsim::Level3CommandName, invsim::Level3WordName, plRet);
}

HRESULT GetFunctionInfo(ConnectionContext& c, SHORT sInfoNumber, LONG* plFunctionInfo, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plFunctionInfo)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    if (sInfoNumber < 0 || sInfoNumber > 15) return Finish(kEngineOutOfRange, plRet);
    std::string command, answer;
    Hex(0x0470 + sInfoNumber, 4, command);
    if (const std::int32_t e = c.ReadCommand(true, command, "", 8, answer)) return Finish(e, plRet);
    *plFunctionInfo = static_cast<LONG>(AnswerField(answer, 0, 8));
    return Finish(kEngineOk, plRet);
}

HRESULT SetFunctionInfo(ConnectionContext& c, SHORT sInfoNumber, LONG lFunctionInfo, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    if (sInfoNumber < 0 || sInfoNumber > 15) return Finish(kEngineOutOfRange, plRet);
    std::string command, data;
    Hex(0x8470 + sInfoNumber, 4, command);
    Hex(lFunctionInfo, 8, data);
    return Finish(c.WriteCommand(true, command, data), plRet);
}

// ---- the machine analyzer

HRESULT AnalyzerStart(ConnectionContext& c, SHORT sCode, SHORT sCycle, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string data;
    if (sCode == 0)
        data = "0000";
    else if (sCode == 1 && sCycle >= 0 && sCycle <= 2)
        data = "010" + std::to_string(sCycle);
    else
        return Finish(kEngineBadSelector, plRet);
    return Finish(c.WriteCommand(true, "8700", data), plRet);
}

HRESULT AnalyzerSetTorque(ConnectionContext& c, SHORT sTorque, LONG* plRet) {
    return ConfigurationOperationsWrite(c, "8701", Hex16(sTorque), plRet);
}

HRESULT AnalyzerSetStrokeLimit(ConnectionContext& c, SHORT sStrokeLimit, LONG* plRet) {
    return ConfigurationOperationsWrite(c, "8702", Hex16(sStrokeLimit), plRet);
}

HRESULT AnalyzerSetAxisDirection(ConnectionContext& c, SHORT sAxisDirection, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    if (sAxisDirection != 0 && sAxisDirection != 1) return Finish(kEngineBadSelector, plRet);
    return Finish(c.WriteCommand(true, "8703", Hex16(sAxisDirection)), plRet);
}

HRESULT AnalyzerSetFilterTimeConst(ConnectionContext& c, SHORT sFilterTimeConst, LONG* plRet) {
    return ConfigurationOperationsWrite(c, "8704", Hex16(sFilterTimeConst), plRet);
}

HRESULT AnalyzerGetStatus(ConnectionContext& c, SHORT* psTuning, SHORT* psError, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psTuning, psError)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = c.ReadCommand(true, "0700", "", 4, answer)) return Finish(e, plRet);
    *psTuning = Short(AnswerField(answer, 0, 2));
    *psError = Short(AnswerField(answer, 2, 2));
    return Finish(kEngineOk, plRet);
}

HRESULT AnalyzerGetRatingTorque(ConnectionContext& c, LONG* plRatingTorque, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plRatingTorque)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = c.ReadCommand(true, "0706", "", 8, answer)) return Finish(e, plRet);
    *plRatingTorque = static_cast<LONG>(AnswerField(answer, 0, 8));
    return Finish(kEngineOk, plRet);
}

HRESULT AnalyzerGetData(ConnectionContext& c, SHORT sIndex, SHORT* psTorque, SHORT* psCycle, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psTorque, psCycle)) return E_POINTER;
    if (const std::int32_t e = Head(c)) return Finish(e, plRet);
    if (sIndex < 0 || sIndex > 255) return Finish(kEngineOutOfRange, plRet);
    std::string answer;
    if (const std::int32_t e = c.ReadCommand(true, "0707", Hex16(sIndex), 8, answer)) return Finish(e, plRet);
    *psTorque = Short(AnswerField(answer, 0, 4));
    *psCycle = Short(AnswerField(answer, 4, 4));
    return Finish(kEngineOk, plRet);
}

}  // namespace twr::inverter
