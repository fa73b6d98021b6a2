/*
 * Reads and writes amplifier parameters over one of two routes, chosen by HostStartMode. In mode
 * 1, 16-bit words go through the multi-transfer calls and two hooks convert between words and
 * parameter text; otherwise the server takes and gives the text itself. On both routes -1 means
 * success, a code above the warning limit means the work was done with a warning, and a failing
 * server code sets IsOnline to false before it is returned. The workers in the unnamed namespace
 * throw on bad input or a missing object, so the public functions run them inside Guarded. The
 * checked write is built from the public write and read, and therefore follows the same route.
 */
#include "comm/param_io.h"

#include <algorithm>
#include <cstdio>

#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "comm/guarded.h"
#include "comm/hooks.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

// Codes above this limit are warnings: the work goes on and the code reaches the caller. Positive
// codes up to the limit mostly end as -1; ReadOne makes one exception.
constexpr LONG kParamIoWarningAlarmLimit = 0x70000000;
constexpr LONG kMultiTransferWait = 125;

// "0" to "10" (blanks around allowed) give 0 to 10; anything else is not a group.
bool GroupNumber(const std::string& groupText, LONG& group) {
    // The comparison is by text, not by value, so " 7 " gives 7 but "07" and "+7" are refused.
    const std::string t = text::Trim(groupText);
    for (LONG g = 0; g <= 10; ++g) {
        if (t == std::to_string(g)) {
            group = g;
            return true;
        }
    }
    return false;
}

// Used by the reads, where a text that is no group falls back to group 0. WriteGroup calls
// GroupNumber itself and throws instead, so that a bad text can't direct a write to group 0.
LONG GroupOrZero(const std::string& groupText) {
    LONG group = 0;
    return GroupNumber(groupText, group) ? group : 0;
}

LONG Number(const std::string& numberText) { return vb::CLng(numberText); }

// Returns a borrowed pointer: CurrentComm keeps the ownership, so the result is for use within the
// running call only.
IDispTsSvCommunication* ParamIoCurrent() {
    if (!CurrentComm) throw vb::VbError(vb::VbErrObjectNotSet);
    return CurrentComm.Get();
}

// Guards the index loops that follow: a list shorter than count throws before anything is sent. A
// count of 0 or less passes, because those loops then don't run.
void NeedEntries(const std::vector<std::string>& list, LONG count) {
    if (count > 0 && list.size() < static_cast<std::size_t>(count)) throw vb::VbError(vb::VbErrSubscript);
}

// Grows a caller's list but never shrinks it, so entries beyond n keep their contents and a longer
// list stays valid.
template <typename T>
void AtLeast(std::vector<T>& list, std::size_t n) {
    if (list.size() < n) list.resize(n);
}

// Takes the program offline and passes the code through, so that a failing step can be left with a
// single return.
LONG ParamIoFailed(LONG code) {
    app::IsOnline = false;
    return code;
}

// Turns "no warning" (0) into the success value -1; any other value is returned as it is.
LONG ParamIoOutcome(LONG warning) { return warning != 0 ? warning : -1; }

LONG GetData2(IDispTsSvCommunication* c, LONG group, LONG number, LONG& valueType, std::string& text) {
    BSTR data = nullptr;
    LONG ret = 0;
    valueType = 0;
    const HRESULT hr = c->Parameter_GetData2(1, group, number, &valueType, &data, &ret);
    // The text is copied and the BSTR freed before the status check, because CheckStatus may throw
    // and the string would then leak.
    text = com::BstrToUtf8(data);
    SysFreeString(data);
    CheckStatus(hr);
    return ret;
}

LONG SetData2(IDispTsSvCommunication* c, LONG group, LONG number, const std::string& value) {
    com::Bstr text(value);
    LONG ret = 0;
    CheckStatus(c->Parameter_SetData2(group, number, text.Get(), &ret));
    return ret;
}

// A read on the host route needs only the word conversion.
const struct Hooks& ReadSeam() {
    const struct Hooks& s = Hooks();
    if (!s.wordToParamText) throw vb::VbError(vb::VbErrObjectNotSet);
    return s;
}

// A write needs both directions: text to word for the amplifier, and the module's read conversion
// must be set as well. An unset hook throws here, before anything is transferred.
const struct Hooks& Seam() {
    const struct Hooks& s = Hooks();
    if (!s.wordToParamText || !s.paramTextToWord) {
        throw vb::VbError(vb::VbErrObjectNotSet);
    }
    return s;
}

// The multi-transfer read without its own error report; fills `words` with what came back.
LONG ReadWords(LONG group, const std::vector<LONG>& indexes, std::vector<std::string>& words, LONG count,
               LONG& rawResult, CommPtr& instance) {
    // An empty instance is filled with the current connection and left so for the caller, who can
    // pass it again to stay on the same object even if CurrentComm changes in between.
    if (!instance) instance = CurrentComm;
    if (!instance) throw vb::VbError(vb::VbErrObjectNotSet);
    // The server hands back one word per index.
    std::vector<SHORT> data(indexes.size(), 0);
    LONG readSize = 0;
    const LONG result = device::Parameter_GetDataMT(instance.Get(), group, indexes, data, readSize, kMultiTransferWait);
    // The wrapper's -1 becomes 0 here, so that the sign test below catches failures only. The
    // caller thus gets two values: rawResult with the server's code (0 for success) and the return
    // value with -1 for success.
    const LONG ret = result == -1 ? 0 : result;  // the server's own code
    rawResult = ret;
    if (ret < 0) return ParamIoFailed(ret);
    // Never more than asked for, nor more than the buffer holds.
    const LONG copy = std::clamp<LONG>(std::min<LONG>(readSize, count), 0, static_cast<LONG>(data.size()));
    AtLeast(words, static_cast<std::size_t>(copy));
    for (LONG i = 0; i < copy; ++i) {
        // Four hex digits and the terminating null. The cast to 16 bits without sign keeps
        // negative words at four digits: -2 gives "FFFE", where a sign-extended value would need
        // eight.
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X",
                      static_cast<unsigned>(static_cast<std::uint16_t>(data[static_cast<std::size_t>(i)])));
        words[static_cast<std::size_t>(i)] = hex;
    }
    return ret > kParamIoWarningAlarmLimit ? ret : -1;
}

// Counterpart of ReadWords. The transfer size is the number of words, so indexes must hold one
// entry for each word, in the same order.
LONG WriteWords(LONG group, const std::vector<LONG>& indexes, const std::vector<SHORT>& words, CommPtr& instance) {
    if (!instance) instance = CurrentComm;
    if (!instance) throw vb::VbError(vb::VbErrObjectNotSet);
    LONG writeSize = static_cast<LONG>(words.size());
    const LONG ret =
        device::Parameter_SetDataMT(instance.Get(), 1, group, indexes, words, writeSize, kMultiTransferWait);
    if (device::IsFailure(ret)) return ParamIoFailed(ret);
    return ret > kParamIoWarningAlarmLimit ? ret : -1;
}

// Accepts one to four hex digits and throws a type mismatch for anything else, so std::stoul can
// neither fail nor overflow. The upper half of the range becomes negative: "7FFF" gives 32767,
// "FFFF" gives -1.
SHORT WordValue(const std::string& wordText) {
    const std::string t = text::Trim(wordText);
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        throw vb::VbError(vb::VbErrTypeMismatch);
    }
    return static_cast<SHORT>(static_cast<std::uint16_t>(std::stoul(t, nullptr, 16)));
}

// Reads a single parameter and returns its text trimmed. On a failing code valueText is left as
// the caller passed it.
LONG ReadOne(const std::string& groupText, const std::string& numberText, LONG& valueType, std::string& valueText) {
    const LONG group = GroupOrZero(groupText);
    const LONG number = Number(numberText);
    if (app::HostStartMode == 1) {
        const auto& seam = ReadSeam();
        std::vector<std::string> words;
        LONG raw = 0;
        CommPtr instance;
        const LONG result = ReadWords(group, {number}, words, 1, raw, instance);
        // A failure has taken the program offline; a warning leaves the link as it is (the current
        // object stays the online one) and is returned with the value.
        if (result < 0 && result != -1) return raw;
        if (words.empty()) throw vb::VbError(vb::VbErrSubscript);  // no word came back
        seam.wordToParamText(group, number, words[0], valueText, valueType);
        valueText = text::Trim(valueText);
        return raw > kParamIoWarningAlarmLimit ? raw : -1;
    }
    IDispTsSvCommunication* c = ParamIoCurrent();
    LONG ret = 0;
    // The server first reads the parameter from the amplifier, then GetData2 fetches its text and
    // type; the order can't be changed.
    CheckStatus(c->Parameter_Read2(1, group, number, 1, &ret));
    if (ret < 0) return ParamIoFailed(ret);
    const LONG readWarning = ret > kParamIoWarningAlarmLimit ? ret : 0;
    std::string text;
    const LONG got = GetData2(c, group, number, valueType, text);
    if (got < 0) return ParamIoFailed(got);
    // The code of the fetch wins over that of the read. A fetch code with the bit of value 4 set
    // also counts as a warning although it is below the limit: 4 is returned as 4, not as -1. If
    // the fetch gives 0, a warning from the read is still returned.
    const LONG warning = (got > kParamIoWarningAlarmLimit || (got & 4) != 0) ? got : readWarning;
    valueText = text::Trim(text);
    return ParamIoOutcome(warning);
}

LONG WriteGroup(const std::string& groupText, const std::vector<std::string>& numbers,
                const std::vector<std::string>& values, LONG count) {
    LONG group = 0;
    if (!GroupNumber(groupText, group)) throw vb::VbError(vb::VbErrInvalidCall);
    NeedEntries(numbers, count);
    NeedEntries(values, count);
    std::vector<LONG> indexes;
    for (LONG i = 0; i < count; ++i) indexes.push_back(Number(numbers[static_cast<std::size_t>(i)]));

    if (app::HostStartMode == 1) {
        const auto& seam = Seam();
        std::vector<std::string> wordTexts;
        std::vector<SHORT> words;
        // Every value is converted before the transfer, so a text that gives no valid word throws
        // while the amplifier is still unchanged.
        for (LONG i = 0; i < count; ++i) {
            std::string word;
            seam.paramTextToWord(group, indexes[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)],
                                 word);
            word = text::Trim(word);
            words.push_back(WordValue(word));
            wordTexts.push_back(word);
        }
        // The amplifier first: the host's image changes only once the amplifier took the values.
        CommPtr instance;
        const LONG result = WriteWords(group, indexes, words, instance);
        // Anything but -1 goes to CheckComResult, and a 0 from it ends the write before the host's
        // image is touched. A warning that it lets through has been handed over already, so the
        // function then ends with -1.
        if (result != -1 && CheckComResult(result) == 0) return result;
        for (LONG i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (app::WriteSharedParameter(static_cast<std::int16_t>(vb::Val(CurrentStationKey)),
                                          static_cast<std::int16_t>(group), static_cast<std::int16_t>(indexes[at]),
                                          wordTexts[at]) == 0) {
                return 0;
            }
        }
        // The reply goes out only after all values are in the shared parameters, so the host
        // doesn't get it before its image is complete.
        if (app::HostToolKind != 0) app::SendHostReply();
        return -1;
    }

    IDispTsSvCommunication* c = ParamIoCurrent();
    LONG warning = 0;
    // Remembers the latest warning while the steps go on; a later one replaces an earlier one. The
    // code itself is passed through for the failure test.
    auto step = [&warning](LONG ret) {
        if (ret > kParamIoWarningAlarmLimit) warning = ret;
        return ret;
    };
    if (LONG ret = step(SetData2(c, group, -1, "0")); ret < 0) return ParamIoFailed(ret);
    for (LONG i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (LONG ret = step(SetData2(c, group, indexes[at], values[at])); ret < 0) return ParamIoFailed(ret);
    }
    LONG written = 0;
    // One write call for the whole group, after all its values have been set; a failure while
    // setting them returns before this call.
    CheckStatus(c->Parameter_Write2(group, &written));
    if (step(written) < 0) return ParamIoFailed(written);
    return ParamIoOutcome(warning);
}

}  // namespace

LONG ReadParameter(const std::string& groupText, const std::string& numberText, LONG& valueType,
                   std::string& valueText) {
    return Guarded([&] { return ReadOne(groupText, numberText, valueType, valueText); });
}

// Reads several parameters of one group, in the order of numbers, which need not be sorted. Unlike
// ReadOne, it stores the texts without trimming them.
LONG ReadParameterList(const std::string& groupText, const std::vector<std::string>& numbers,
                       std::vector<LONG>& valueTypes, std::int16_t& typeZeroFlag, std::vector<std::string>& values,
                       std::string& warningText, LONG count) {
    return Guarded([&]() -> LONG {
        warningText.clear();
        typeZeroFlag = 0;
        // An empty request is a success. It must leave here, because the minimum and maximum taken
        // below would be read from an empty list.
        if (count <= 0) return -1;
        NeedEntries(numbers, count);
        const LONG group = GroupOrZero(groupText);
        std::vector<LONG> indexes;
        for (LONG i = 0; i < count; ++i) indexes.push_back(Number(numbers[static_cast<std::size_t>(i)]));
        const auto [low, high] = std::minmax_element(indexes.begin(), indexes.end());
        // The direct route reads one closed range and then picks the wanted entries from it. For
        // the numbers 12, 8 and 10, top is 8 and size is 5, so 8 to 12 are read and three values
        // fetched.
        const LONG top = *low;
        const LONG size = *high - *low + 1;
        AtLeast(valueTypes, static_cast<std::size_t>(count));
        AtLeast(values, static_cast<std::size_t>(count));

        if (app::HostStartMode == 1) {
            const auto& seam = ReadSeam();
            std::vector<std::string> words;
            LONG raw = 0;
            CommPtr instance;
            const LONG result = ReadWords(group, indexes, words, size, raw, instance);
            if (result < 0 && result != -1) return raw;  // offline already; a warning goes on
            // Every parameter asked for must have come back.
            if (words.size() < static_cast<std::size_t>(count)) throw vb::VbError(vb::VbErrSubscript);
            LONG warning = 0;
            if (raw > kParamIoWarningAlarmLimit) {
                warning = raw;
                warningText = std::to_string(raw);
            }
            for (LONG i = 0; i < count; ++i) {
                const auto at = static_cast<std::size_t>(i);
                seam.wordToParamText(group, indexes[at], words[at], values[at], valueTypes[at]);
            }
            return ParamIoOutcome(warning);
        }

        IDispTsSvCommunication* c = ParamIoCurrent();
        LONG ret = 0;
        CheckStatus(c->Parameter_Read2(1, group, top, size, &ret));
        if (ret < 0) return ParamIoFailed(ret);
        LONG warning = ret > kParamIoWarningAlarmLimit ? ret : 0;
        for (LONG i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const LONG got = GetData2(c, group, indexes[at], valueTypes[at], values[at]);
            if (got < 0) return ParamIoFailed(got);
            if (got > kParamIoWarningAlarmLimit) {
                warning = got;
                warningText = std::to_string(got);
            }
            // A type of 0 means that the amplifier gave no value type. The flag tells the caller
            // that at least one entry is affected; the loop still fetches the rest.
            if (valueTypes[at] == 0) {
                typeZeroFlag = 1;
                warning = got;
            }
        }
        return ParamIoOutcome(warning);
    });
}

LONG WriteParameter(const std::string& groupText, const std::vector<std::string>& numbers,
                    const std::vector<std::string>& values, LONG count) {
    return Guarded([&] { return WriteGroup(groupText, numbers, values, count); });
}

// Writes the values, then reads each one back and lists those that differ. changedIndexes holds
// positions in the caller's lists, not parameter numbers. If only the second of the numbers 3, 7,
// 9 differs, the first changed name is the group name with "07" and its index is 1; the text read
// goes to readBack[1] when storeAll is 1, otherwise to readBack[0].
LONG WriteParameterChecked(std::vector<std::int16_t>& changedIndexes, std::vector<std::string>& changedNames,
                           std::vector<std::string>& readBack, const std::string& groupText,
                           const std::vector<std::string>& numbers, const std::vector<std::string>& values, LONG count,
                           std::int16_t storeAll, std::int16_t& notVerifiedIndex) {
    // Set outside Guarded, so the caller finds -1 here even when the work ends early.
    notVerifiedIndex = -1;
    return Guarded([&]() -> LONG {
        std::string groupName;
        const std::string wanted = text::Trim(groupText);
        const int used = std::clamp<int>(app::ParamGroupCount, 0, static_cast<int>(app::ParamGroupTable.size()));
        for (int g = 0; g < used; ++g) {
            if (text::Trim(app::ParamGroupTable[static_cast<std::size_t>(g)].GroupNo) == wanted) {
                groupName = app::ParamGroupTable[static_cast<std::size_t>(g)].GroupName;
                break;
            }
        }
        const LONG written = WriteParameter(groupText, numbers, values, count);
        // A failing code is shown through CheckComResult, while 0 is returned without a report. A
        // positive code is a warning, so the values were written and the comparison still takes
        // place.
        if (written != -1 && written <= 0) {
            if (written != 0) CheckComResult(written);
            return written;
        }
        // At least one slot, even for a count of 0, because the first entry is cleared next. An
        // empty first name means that no difference was found; index 0 alone couldn't tell, being
        // a valid position.
        const auto slots = static_cast<std::size_t>(std::max<LONG>(count, 1));
        AtLeast(changedIndexes, slots);
        AtLeast(changedNames, slots);
        AtLeast(readBack, slots);
        changedNames[0].clear();
        changedIndexes[0] = 0;
        std::size_t n = 0;
        for (LONG i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            LONG valueType = 0;
            std::string text;
            const LONG read = ReadParameter(groupText, numbers[at], valueType, text);
            if (read != -1 && read <= 0) {
                if (read != 0) CheckComResult(read);
                return read;
            }
            if (valueType == 0) {
                // The amplifier gave no value type: this value cannot be compared.
                notVerifiedIndex = static_cast<std::int16_t>(i);
                return written;
            }
            // Compares texts, not numbers: a written "5.0" read back as "5" counts as changed. The
            // text read is trimmed but the caller's value isn't, so values should come without
            // surrounding blanks.
            if (text != values[at]) {
                changedNames[n] = groupName + vb::Format(Number(numbers[at]), "00");
                changedIndexes[n] = static_cast<std::int16_t>(i);
                if (storeAll != 1) readBack[n] = text;
                ++n;
            }
            if (storeAll == 1) readBack[at] = text;
        }
        return written;
    });
}

// Gives callers the word transfer without text conversion, whatever the HostStartMode. They must
// look at rawResult for the server's own code, since the return value folds lower positive codes
// into -1.
LONG ReadParameterMT(LONG group, const std::vector<LONG>& indexes, std::vector<std::string>& words, LONG count,
                     LONG& rawResult, CommPtr& instance) {
    return Guarded([&] { return ReadWords(group, indexes, words, count, rawResult, instance); });
}

LONG WriteParameterMT(LONG group, const std::vector<LONG>& indexes, const std::vector<SHORT>& words,
                      CommPtr& instance) {
    return Guarded([&] { return WriteWords(group, indexes, words, instance); });
}

// The two conversion hooks are the only state put back here. Until they are set again, reads and
// writes in host mode 1 throw inside Guarded, while the direct route works without them.
void ResetParamIo() {
    auto& hooks = Hooks();
    hooks.wordToParamText = nullptr;
    hooks.paramTextToWord = nullptr;
}

}  // namespace twr::comm
