/*
 * Cuts, pads and overwrites fields by their byte position in the code-page form of a text. The
 * text functions encode UTF-8 to code-page bytes, cut there and decode the result; the record
 * functions work on a record that already is code-page bytes. Overloads without a code page pass
 * on the current one. Callers count positions from 1, the code inside from 0.
 */
#include "platform/text/fixed_record.h"

#include "platform/text/vb_error.h"

namespace twr::text {

namespace {

// The code-page bytes [from, to) of encoded, widened or narrowed to whole characters that lie
// inside the range.
std::string_view WholeCharacters(std::string_view encoded, std::size_t from, std::size_t to, CodePage cp) {
    // The scan starts at byte 0 even for a later range, because a byte can only be told to be a
    // first or second half by walking from the start.
    std::size_t pos = 0;
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    while (pos < encoded.size()) {
        // A lead byte that ends the text has no second half and counts as one byte, which keeps
        // the scan inside the buffer.
        const std::size_t len =
            (IsLeadByte(static_cast<unsigned char>(encoded[pos]), cp) && pos + 1 < encoded.size()) ? 2 : 1;
        // For one single-byte character followed by a double-byte one and the range 0 to 2, the
        // first fits (0 + 1 <= 2), the second does not (1 + 2 > 2), so one byte is returned.
        if (pos >= from && pos + len <= to) {
            if (begin == std::string_view::npos) begin = pos;
            end = pos + len;
        }
        if (pos + len > to) break;
        pos += len;
    }
    if (begin == std::string_view::npos) return {};
    return encoded.substr(begin, end - begin);
}

}  // namespace

int ByteLength(std::string_view utf8) { return ByteLength(utf8, CurrentCodePage()); }
int ByteLength(std::string_view utf8, CodePage codePage) {
    return static_cast<int>(ToCodePage(utf8, codePage).size());
}

std::string LeftBytes(std::string_view utf8, int n) { return LeftBytes(utf8, n, CurrentCodePage()); }
std::string LeftBytes(std::string_view utf8, int n, CodePage codePage) {
    // An n of -1 passes through and gives the whole text; anything lower raises the invalid-call
    // error.
    return MidBytes(utf8, 1, n, codePage);
}

std::string MidBytes(std::string_view utf8, int start, int n) { return MidBytes(utf8, start, n, CurrentCodePage()); }
std::string MidBytes(std::string_view utf8, int start, int n, CodePage codePage) {
    if (start < 1 || n < -1) vb::RaiseVbError(vb::VbErrInvalidCall);
    const std::string encoded = ToCodePage(utf8, codePage);
    const std::size_t from = static_cast<std::size_t>(start - 1);
    // The end may lie beyond the text, since the scan stops at the last byte; a start beyond it
    // finds no character and gives an empty text.
    const std::size_t to = n < 0 ? encoded.size() : from + static_cast<std::size_t>(n);
    return FromCodePage(WholeCharacters(encoded, from, to, codePage), codePage);
}

std::string PadBytes(std::string_view utf8, int width) { return PadBytes(utf8, width, CurrentCodePage()); }
std::string PadBytes(std::string_view utf8, int width, CodePage codePage) {
    if (width < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    std::string encoded = ToCodePage(utf8, codePage);
    std::string cut(WholeCharacters(encoded, 0, static_cast<std::size_t>(width), codePage));
    // The cut is at most width bytes, so this subtraction cannot wrap. A double-byte character
    // dropped at the edge leaves one byte more to fill with a blank.
    cut.append(static_cast<std::size_t>(width) - cut.size(), ' ');
    return FromCodePage(cut, codePage);
}

std::string RecordField(std::string_view recordBytes, int start, int width) {
    return RecordField(recordBytes, start, width, CurrentCodePage());
}
std::string RecordField(std::string_view recordBytes, int start, int width, CodePage codePage) {
    if (start < 1 || width < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    const std::size_t from = static_cast<std::size_t>(start - 1);
    // substr throws when its start lies past the end, so a field wholly outside the record returns
    // here.
    if (from >= recordBytes.size()) return {};
    return FromCodePage(recordBytes.substr(from, static_cast<std::size_t>(width)), codePage);
}

void SetRecordField(std::string& recordBytes, int start, int width, std::string_view utf8) {
    SetRecordField(recordBytes, start, width, utf8, CurrentCodePage());
}
void SetRecordField(std::string& recordBytes, int start, int width, std::string_view utf8, CodePage codePage) {
    if (start < 1 || width < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    const std::size_t from = static_cast<std::size_t>(start - 1);
    const std::size_t end = from + static_cast<std::size_t>(width);
    if (recordBytes.size() < end) recordBytes.append(end - recordBytes.size(), ' ');
    // PadBytes returns UTF-8, so its result is encoded once more; replacing width bytes by width
    // bytes keeps all later fields in place.
    const std::string field = ToCodePage(PadBytes(utf8, width, codePage), codePage);
    recordBytes.replace(from, static_cast<std::size_t>(width), field);
}

}  // namespace twr::text
