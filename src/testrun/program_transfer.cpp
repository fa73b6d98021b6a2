/*
 * Moves the positioning programs between a program table and the amplifier as one block of words,
 * and compares the two sides. In the block, word 0 is an end word, the programs' words follow one
 * another from word 1, and the start bytes and the checksum come after them. Writing compiles
 * every program before it builds and sends the block, then reads it back through the same decoder
 * that reading and comparing use. They share one running checksum, which must be reset before a
 * block is summed, and a failure flag that each transfer clears at its start.
 */
#include "testrun/program_transfer.h"

#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "params/param_transfer.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::testrun {

// Holds the block last built for writing; reads decode from a local block and leave this one
// alone.
ProgramBlock ProgramTransferBlock{};
// The running sum modulo 2^32, held as two 16-bit halves so that adding never overflows a LONG.
LONG ChecksumHigh = 0;
LONG ChecksumLow = 0;
// Set when the model does not match or the amplifier has no positioning data. A communication
// error, a bad checksum or a program that fails to compile leaves it false, so false does not mean
// that the transfer succeeded.
bool ProgramTransferFailed = false;

namespace {

constexpr int kStartWords = 121;  // words 121 and 122 hold the start bytes
constexpr int kChecksumWord = 125;

IDispTsSvCommunication* ProgramTransferComm() { return comm::CurrentComm.Get(); }

// The server's result in the transfer's terms: 0 success, positive a warning, negative a failure.
LONG ProgramTransferCode(LONG ret) { return ret == -1 ? 0 : ret; }

// A non-zero result goes to the checker: true when the procedure may go on.
bool ProgramTransferGoOn(LONG ret) {
    // Both -1 and 0 count as success and skip the checker; a warning or a failure goes on only if
    // the checker answers non-zero.
    const LONG code = ProgramTransferCode(ret);
    return code == 0 || comm::CheckComResult(code) != 0;
}

void ProgramTransferWarn(const char* number, const std::string& detail = "") {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
}
// A transfer that succeeded.
void ProgramTransferTell(const char* number) { app::ShowMessage(number, "", app::kStyleInformation, 0); }

// The model check every transfer starts with: false after its report or "9738".
bool AmplifierModelMatches() {
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return false;
    if (match == 0) {
        ProgramTransferWarn("9738");
        ProgramTransferFailed = true;
        return false;
    }
    return true;
}

// An amplifier without positioning data has no point table and takes no programs ("9762").
bool HoldsPositioningData() {
    LONG size = 0;
    if (!ProgramTransferGoOn(comm::device::PointTable_GetBlockSize(ProgramTransferComm(), 4096, size))) return false;
    if (size == 0) {
        ProgramTransferFailed = true;
        ProgramTransferWarn("9762");
        return false;
    }
    return true;
}

std::int16_t StartByte(const ProgramBlock& block, int program) {
    // Four programs share a word, the lowest number in the top byte. Program index 5 lies in word
    // 122 and is shifted down by 16.
    const auto word = static_cast<std::uint32_t>(block[static_cast<std::size_t>(kStartWords + program / 4)]);
    return static_cast<std::int16_t>((word >> (24 - 8 * (program % 4))) & 0xFF);
}

LONG StartWordsOf(const ProgramSet& table, int first) {
    std::uint32_t word = 0;
    for (int p = first; p < first + 4; ++p)
        word = (word << 8) | (static_cast<std::uint32_t>(table[static_cast<std::size_t>(p)].StartWord) & 0xFF);
    return static_cast<LONG>(word);
}

void AddChecksumOf(const ProgramBlock& block) {
    // Sums words 0 to 124. The checksum word itself stays out, so the same sum serves to check a
    // block that was read and to complete a new one.
    for (int i = 0; i < kChecksumWord; ++i) ProgramChecksumAdd(block[static_cast<std::size_t>(i)]);
}

// Reads the block and turns it into texts and words; false when it ended early (reported).
bool ReadAndDecode(ProgramSet& table, int mode) {
    if (!AmplifierModelMatches() || !HoldsPositioningData()) return false;
    std::vector<LONG> words(kProgramBlockWords, 0);
    if (!ProgramTransferGoOn(comm::device::TestRun_ProgramRead(ProgramTransferComm(), 0, words))) return false;
    words.resize(kProgramBlockWords, 0);
    ProgramBlock block{};
    std::copy(words.begin(), words.end(), block.begin());

    AddChecksumOf(block);
    if (ProgramChecksumValue() != block[kChecksumWord]) {
        ProgramTransferWarn("9406");
        ClearProgramTable(table);
        return false;
    }
    if (block[0] != kProgramEndWord) {
        ProgramTransferWarn("9407");
        return false;
    }
    bool tooHigh = false;
    for (int p = 0; p < kProgramCount; ++p) {
        table[static_cast<std::size_t>(p)].StartWord = StartByte(block, p);
        tooHigh = tooHigh || table[static_cast<std::size_t>(p)].StartWord > kProgramWords;
    }
    const bool none = block[kStartWords] == 0 && block[kStartWords + 1] == 0;
    // A block without programs is a valid answer for a comparison, so only the other modes refuse
    // it. A start byte above kProgramWords is refused in every mode.
    if ((none && mode != kReadForCompare) || tooHigh) {
        ProgramTransferWarn("9411");
        // Nothing of such a block is stored.
        ClearProgramTable(table);
        return false;
    }

    // The start bytes tell only which programs exist: their words follow one another from word 1,
    // each up to its end word.
    int cursor = 0;
    // If programs 1 and 3 exist and the first takes five words with its end word, it gets words 1
    // to 5 and the third begins at 6. `cursor` holds the last word used, hence the increment
    // before each read, which also passes over word 0.
    for (int p = 0; p < kProgramCount && cursor <= kProgramWords; ++p) {
        PositioningProgram& program = table[static_cast<std::size_t>(p)];
        if (program.StartWord == 0) continue;
        for (std::size_t k = 0; k < kProgramSlots; ++k) {
            if (++cursor > kProgramWords) break;
            const LONG word = block[static_cast<std::size_t>(cursor)];
            program.Text += InstructionName(word);
            program.Words[k] = word;
            if (word == kProgramEndWord) break;
        }
    }
    return true;
}

}  // namespace

void ProgramChecksumReset() {
    ChecksumHigh = 0;
    ChecksumLow = 0;
}

void ProgramChecksumAdd(LONG word) {
    auto w = static_cast<std::uint32_t>(word);
    const bool top = (w & 0x80000000u) != 0;
    w &= 0x7FFFFFFFu;
    ChecksumHigh += static_cast<LONG>(w >> 16);
    ChecksumLow += static_cast<LONG>(w & 0xFFFF);
    if (top) ChecksumHigh += 0x8000;
    // Adding 1 to 0x0001FFFF makes the low half 0x10000; it wraps to 0 and carries, giving
    // 0x00020000. Two halves below 0x10000 carry at most 1, and a carry out of the high half is
    // dropped.
    if (ChecksumLow >= 0x10000) {
        ChecksumLow &= 0xFFFF;
        ChecksumHigh += 1;
    }
    ChecksumHigh &= 0xFFFF;
}

LONG ProgramChecksumValue() {
    return static_cast<LONG>(vb::Val("&H" + HexPadded(ChecksumHigh, 4) + HexPadded(ChecksumLow, 4)));
}

std::string HexPadded(LONG value, int n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    auto v = static_cast<std::uint32_t>(value);
    do {
        hex.insert(hex.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    // `hex` has at least one digit, so n - 1 zeros are enough to fill n places. 0xAB at width 4
    // becomes "000AB" and then "00AB"; a wider value keeps only its last n digits.
    const std::string padded = std::string(static_cast<std::size_t>(std::max(n - 1, 0)), '0') + hex;
    return padded.substr(padded.size() - static_cast<std::size_t>(std::min<std::size_t>(n, padded.size())));
}

bool ReadProgramsFromAmp(ProgramSet& table, int mode) {
    // Cleared first, so a read that ends early leaves no earlier programs in the table.
    ClearProgramTable(table);
    ProgramChecksumReset();
    ProgramTransferFailed = false;
    try {
        if (!ReadAndDecode(table, mode)) return false;
        if (mode != kReadForUser) return true;
        ProgramCheckSink& sink = ProgramSink();
        for (int p = 0; p < kProgramCount; ++p) {
            std::string& text = table[static_cast<std::size_t>(p)].Text;
            if (text.empty()) continue;
            // A program that fails here does not fail the read: the loop goes on with the next one
            // and the result is still true.
            if (CompileProgram(p, text)) {
                text = text::UCase(text);
                continue;
            }
            // The editor shows what failed; the program is not kept.
            sink.SetEditorText(p, text::UCase(text));
            text.clear();
            sink.SetCurrentEditor(p);
            sink.UpdateLineNumbers(p);
            sink.ShowErrorList(p);
        }
        ProgramTransferWarn("9408");
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void WriteProgramsToAmp() {
    ProgramTransferFailed = false;
    try {
        if (!AmplifierModelMatches() || !HoldsPositioningData()) return;
        std::string status;
        if (!ProgramTransferGoOn(
                comm::device::Generic_CommandData(ProgramTransferComm(), "00", "1E", 0, "", 4, status)))
            return;
        if (!status.empty() && status.back() == '1') {
            ProgramTransferWarn("9412");
            return;
        }
        const std::string servo = params::GetServoOnState(1);
        // A servo state that could not be read was reported: nothing is written then.
        if (servo.empty()) return;
        if (servo == "1" && app::ShowMessage("0202", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return;

        ProgramCheckSink& sink = ProgramSink();
        for (int p = 0; p < kProgramCount; ++p) {
            PositioningProgram& program = ProgramTable[static_cast<std::size_t>(p)];
            // Noted before compiling, so that an editor opened in between can be told apart: that
            // one is given the stored text, while one that was already open keeps its own.
            const bool editorWasOpen = sink.EditorOpen(p);
            if (CompileProgram(p, program.Text)) continue;
            if (!editorWasOpen && sink.EditorOpen(p)) sink.SetEditorText(p, program.Text);
            sink.ShowErrorList(p);
            sink.SetCurrentEditor(p);
            sink.UpdateLineNumbers(p);
            // The first program that fails ends the transfer, before the block is touched or sent.
            return;
        }

        ProgramBlock& block = ProgramTransferBlock;
        block.fill(0);
        ProgramChecksumReset();
        block[0] = kProgramEndWord;
        int position = 1;
        for (PositioningProgram& program : ProgramTable) {
            // An empty program gets start 0 and takes no words. Three words in program 1, none in
            // program 2 and some in program 3 give the starts 1, 0 and 4.
            program.StartWord = static_cast<std::int16_t>(program.Text.empty() ? 0 : position);
            if (program.StartWord == 0) continue;
            for (int k = 0; k < kProgramWords && position <= kProgramWords; ++k) {
                const LONG word = program.Words[static_cast<std::size_t>(k)];
                block[static_cast<std::size_t>(position++)] = word;
                if (word == kProgramEndWord) break;
            }
        }
        block[kStartWords] = StartWordsOf(ProgramTable, 0);
        block[kStartWords + 1] = StartWordsOf(ProgramTable, 4);
        // Has to follow the start words, because they are part of the sum; unused words count as
        // the zeros filled in above.
        AddChecksumOf(block);
        block[kChecksumWord] = ProgramChecksumValue();
        if (!ProgramTransferGoOn(comm::device::TestRun_ProgramWrite(ProgramTransferComm(), 0,
                                                                    std::vector<LONG>(block.begin(), block.end()))))
            return;

        // A separate set keeps ProgramTable intact for the comparison. The read restarts the
        // shared checksum, so it must come after the block's own value has been stored.
        ProgramSet written{};
        // A read-back that failed has shown its own message; it says nothing of what differs.
        if (!ReadProgramsFromAmp(written, kReadForCompare)) return;
        std::string differing;
        for (int p = 0; p < kProgramCount; ++p) {
            const auto& mine = ProgramTable[static_cast<std::size_t>(p)].Words;
            const auto& theirs = written[static_cast<std::size_t>(p)].Words;
            if (std::equal(mine.begin(), mine.begin() + kProgramWords, theirs.begin())) continue;
            differing += (differing.empty() ? "No." : ", No.") + std::to_string(p + 1);
        }
        if (!differing.empty())
            ProgramTransferWarn("9413", differing);
        else
            ProgramTransferTell("9401");
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// True means that no difference was reported, which includes a comparison that could not be made
// because the model check or the read failed or a run-time error came up. Only a comparison that
// finished with differences gives false.
bool CompareProgramsWithAmp(ProgramCompareView& view) {
    ProgramTransferFailed = false;
    try {
        if (!AmplifierModelMatches()) return true;
        ProgramSet amplifier{};
        // A read that failed has shown its own message: there is nothing to compare with.
        if (!ReadProgramsFromAmp(amplifier, kReadForCompare)) return true;
        const bool us = app::LanguageCode == "US";
        bool differs = false;
        // Every step is compared, zeros included: a step only the amplifier holds is a difference.
        for (int p = 0; p < kProgramCount; ++p) {
            for (int s = 0; s < kProgramWords; ++s) {
                const LONG mine = ProgramTable[static_cast<std::size_t>(p)].Words[static_cast<std::size_t>(s)];
                const LONG theirs = amplifier[static_cast<std::size_t>(p)].Words[static_cast<std::size_t>(s)];
                if (mine == theirs) continue;
                differs = true;
                view.SetHeight(6400);
                view.ShowCompareList();
                // Program and step are shown counting from 1, in columns padded with spaces whose
                // widths depend on the language.
                std::string entry = std::string(us ? 15 : 8, ' ') + std::to_string(p + 1) +
                                    std::string(us ? 20 : 14, ' ') + std::to_string(s + 1) + std::string(11, ' ');
                // A step that is zero in the amplifier gets no name, so its entry shows only the
                // program and step numbers.
                if (theirs != 0) {
                    std::string name = InstructionName(theirs);
                    entry += name.substr(0, name.size() - 2);
                }
                view.AddCompareEntry(entry);
            }
        }
        // One message closes the comparison, however many entries the list received.
        if (differs)
            ProgramTransferWarn("9414");
        else
            ProgramTransferTell("9410");
        return !differs;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return true;
    }
}

void ResetProgramTransfer() {
    ProgramTransferBlock = {};
    ProgramChecksumReset();
    ProgramTransferFailed = false;
}

}  // namespace twr::testrun
