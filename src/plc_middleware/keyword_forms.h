// The byte forms in which file-protection keywords travel to the communication library. A keyword
// is ANSI text in the module's code page, in which a character whose low byte is 0x80 or more
// stands for that raw byte ("raised"); such characters are sent shifted down by 0x60 through the
// code-page conversion and shifted back up after it. Three forms:
//  - A (KeywordRegist, KeywordFree, KeywordSet): per call either every keyword plain (no raised
//    character in any of them) or every keyword raised: the characters up to the first unraised
//    one, each minus 0x60, converted, each byte plus 0x60;
//  - B (KeywordRegist32, KeywordFree32): a null keyword as "", at most 32 characters, the raised
//    ones as their low byte minus 0x60, converted, every byte plus 0x60;
//  - C (KeywordSet32): null stays null; a raised first character makes the first 32 characters
//    their low byte minus 0x60, converted, those bytes plus 0x60; else the low bytes up to 32 or the
//    first zero, copied as they are.
// Qt-free; no allocation escapes (the texts are std::string).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace twr::plcmw {

// The forms of the keywords of one form-A call: `plain` holds each keyword's plain text when no
// keyword of the call has a raised character, `raised` each one's raised text otherwise; a null
// keyword has neither. False when memory cannot be had.
struct KeywordFormsA {
    std::vector<std::optional<std::string>> plain, raised;
};
bool KeywordFormA(const std::vector<const char16_t*>& keywords, KeywordFormsA& forms);
// Whether a keyword is exactly four U+00FF characters (sent as four 0xFF bytes).
bool IsAllFfKeyword(const char16_t* keyword);
std::optional<std::string> KeywordFormB(const char16_t* keyword);
std::optional<std::string> KeywordFormC(const char16_t* keyword);  // nullopt for a null keyword

}  // namespace twr::plcmw
