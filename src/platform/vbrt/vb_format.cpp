/*
 * Turns numbers, texts and times into strings by following VB-style picture patterns. A numeric
 * pattern is cut into sections by sign, the chosen section is parsed into placeholder and literal
 * tokens, and the value's decimal digits are then poured into those tokens. A text value takes its
 * own path when the pattern holds text marks; otherwise it is tried as a number and handed to the
 * numeric path. Times are written by a single scan over the pattern. The functions keep no state
 * of their own between calls, so the order of calls does not matter.
 */
#include "platform/vbrt/vb_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text/decimal_symbol.h"
#include "platform/text/utf.h"
#include "platform/vbrt/vb_number.h"

namespace twr::vb {

namespace {

// ---- numbers ----

struct Token {
    // Zero ("0") shows a digit even where the number has none; Hash ("#") shows one only where the
    // number supplies it.
    enum Kind { Zero, Hash, Literal } kind;
    std::string text;  // the literal's text
    bool IsDigit() const { return kind != Literal; }
};

// One parsed section. Literals stay in the token lists among the placeholders, in pattern order,
// so that filling a list puts them back where the pattern had them.
struct NumberPattern {
    std::vector<Token> intPart;
    // Kept apart from fracPart because a pattern such as "0." has a point but no fraction tokens.
    bool hasPoint = false;
    std::vector<Token> fracPart;
    bool hasExp = false;
    bool expPlus = false;
    std::vector<Token> expPart;
    bool grouping = false;
    // How many times the value is divided by 1000 before its digits are taken, one for each comma
    // that follows the last integer placeholder.
    int scaleThousands = 0;
    bool percent = false;
};

// Cuts at each ";" outside quotes and escapes. Quotes and backslashes are copied along with what
// they protect, because ParseNumberPattern reads them again. There is at least one section, even
// for an empty pattern, so the caller may use sections[0] unchecked; ";;" gives three empty ones.
std::vector<std::string> SplitSections(std::string_view pattern) {
    std::vector<std::string> sections(1);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            const std::size_t end = pattern.find('"', i + 1);
            // An unclosed quote protects the rest of the pattern, so no later ";" splits it.
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 1;
            sections.back().append(pattern.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            sections.back().append(pattern.substr(i, 2));
            ++i;
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    return sections;
}

// Reads one section from left to right. The state only moves forward, from integer part to
// fraction to exponent, and decides which list a token joins, so a second "." or a comma after the
// point falls through to a plain literal.
NumberPattern ParseNumberPattern(std::string_view s) {
    NumberPattern p;
    int state = 0;  // 0 integer part, 1 fraction, 2 exponent
    bool seenIntDigit = false;
    auto part = [&]() -> std::vector<Token>& { return state == 0 ? p.intPart : state == 1 ? p.fracPart : p.expPart; };
    auto literal = [&](std::string text) {
        auto& tokens = part();
        // Neighbouring literal characters merge into one token, so the lists hold runs of text
        // rather than single characters.
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Token::Literal, std::move(text)});
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            const std::size_t end = s.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            literal(std::string(s.substr(i + 1, stop - i - 1)));
            i = stop;
        } else if (c == '\\') {
            if (i + 1 < s.size()) literal(std::string(1, s[++i]));
        } else if (c == '0' || c == '#') {
            part().push_back({c == '0' ? Token::Zero : Token::Hash, {}});
            if (state == 0) seenIntDigit = true;
        } else if (c == '.' && state == 0) {
            p.hasPoint = true;
            state = 1;
        } else if (c == ',' && state == 0) {
            std::size_t j = i;
            while (j < s.size() && s[j] == ',') ++j;
            // What a run of commas means depends on its neighbours. In "#,##0" placeholders stand
            // on both sides, so it asks for grouping; in "0,," or "0,.00" none follows directly,
            // so it scales the value.
            const bool digitFollows = j < s.size() && (s[j] == '0' || s[j] == '#');
            if (digitFollows && seenIntDigit) {
                p.grouping = true;
            } else if (!digitFollows && seenIntDigit) {
                // Each comma of the run counts: "0,," divides by 1000 twice, so 1234567890 shows
                // as 1235.
                p.scaleThousands += static_cast<int>(j - i);
            } else if (!seenIntDigit && !digitFollows) {
                literal(std::string(s.substr(i, j - i)));
            } else {
                p.grouping = true;
            }
            // Steps to the last comma of the run; the loop's own increment then moves past it.
            i = j - 1;
        } else if (c == '%') {
            // The sign is also kept as a literal, so it appears where the pattern has it while the
            // flag multiplies the value by 100.
            p.percent = true;
            literal("%");
        } else if ((c == 'E' || c == 'e') && state != 2 && i + 2 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   (s[i + 2] == '0' || s[i + 2] == '#')) {
            p.hasExp = true;
            p.expPlus = s[i + 1] == '+';
            state = 2;
            // Skips the sign, which expPlus has already recorded; the placeholder after it is read
            // by the next pass as the first exponent token.
            ++i;
        } else {
            literal(std::string(1, c));
        }
    }
    return p;
}

int CountDigits(const std::vector<Token>& tokens) {
    int n = 0;
    for (const auto& t : tokens)
        if (t.IsDigit()) ++n;
    return n;
}

// The 15 significant digits of a positive value and the power of ten of the first one.
void SignificantDigits(double absValue, std::string& digits, int& exponent10) {
    // Precision 14 in scientific form means one digit before the point and 14 after it. For 1234.5
    // the digits are "123450000000000" and the exponent is 3. Rounding to 15 digits hides binary
    // noise, which the later rounding steps rely on.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific, 14);
    const std::string s(buffer, res.ptr);
    const std::size_t e = s.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    exponent10 = std::stoi(s.substr(e + 1));
}

// Increments a decimal digit string by one unit in its last place.
void IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return;
        }
    }
    // Reached when every digit was 9, or when there were none: "999" becomes "1000" and "" becomes
    // "1". The string is then one digit longer, which callers must allow for.
    digits.insert(digits.begin(), '1');
}

// absValue rounded half away from zero to f decimals: its integer digits (without leading zeros,
// "" for zero) and exactly f fraction digits.
void FixedDigits(double absValue, int f, std::string& intDigits, std::string& fracDigits) {
    std::string scaled;  // the value times 10^f as a digit string
    if (absValue > 0) {
        std::string sig;
        int e10 = 0;
        SignificantDigits(absValue, sig, e10);
        // The number of leading significant digits that survive at f decimals. For 1.005 and f = 2
        // it is 3: "100" is kept, the next digit is 5, and the result is 1.01, although the binary
        // value lies slightly below 1.005.
        const int keep = e10 + f + 1;
        if (keep >= static_cast<int>(sig.size())) {
            scaled = sig + std::string(static_cast<std::size_t>(keep) - sig.size(), '0');
        } else if (keep >= 0) {
            scaled = sig.substr(0, static_cast<std::size_t>(keep));
            // With keep 0 nothing is kept, but the first digit can still round up: 0.006 at two
            // decimals turns "" into "1", later padded to "001", which gives .01. A negative keep
            // leaves the string empty, hence zero.
            if (sig[static_cast<std::size_t>(keep)] >= '5') IncrementDigits(scaled);
        }
    }
    // Pads to at least one digit before the point, so that the two cuts below stay within the
    // string.
    if (scaled.size() < static_cast<std::size_t>(f) + 1)
        scaled.insert(0, static_cast<std::size_t>(f) + 1 - scaled.size(), '0');
    intDigits = scaled.substr(0, scaled.size() - static_cast<std::size_t>(f));
    fracDigits = scaled.substr(scaled.size() - static_cast<std::size_t>(f));
    const std::size_t nz = intDigits.find_first_not_of('0');
    // Leading zeros go because the pattern decides whether they show: 0.5 gives "" here, and a "0"
    // placeholder puts the zero back while "#" does not.
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

// Places the integer digits into the integer part's placeholders from the right.
std::string FillInteger(const std::vector<Token>& tokens, const std::string& digits, bool grouping,
                        const std::string& groupSymbol) {
    // The leftmost placeholder takes the digits left over when the number is longer than the
    // pattern, so integer digits are not lost.
    int leftmost = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsDigit()) {
            leftmost = static_cast<int>(i);
            break;
        }
    // Digits are placed from the units upwards, so the text grows backwards and is turned round at
    // the end. Literals and the group symbol are appended reversed for that reason, which also
    // keeps a symbol of several bytes intact.
    std::string out;  // built reversed
    int remaining = static_cast<int>(digits.size());
    int emitted = 0;
    auto put = [&](char d) {
        // Counts digits, not tokens, so literals between them do not shift the groups. Zeros
        // supplied by "0" placeholders count too: 5 under "0,000" gives 0,005 where the symbol is
        // a comma.
        if (grouping && emitted > 0 && emitted % 3 == 0) out.append(groupSymbol.rbegin(), groupSymbol.rend());
        out += d;
        ++emitted;
    };
    auto putRest = [&]() {
        while (remaining > 0) put(digits[static_cast<std::size_t>(--remaining)]);
    };
    if (leftmost < 0) {
        // No placeholder before the point: the integer digits still show, after the literals.
        putRest();
        std::string lit;
        for (const auto& t : tokens) lit += t.text;
        return lit + std::string(out.rbegin(), out.rend());
    }
    for (int i = static_cast<int>(tokens.size()) - 1; i >= 0; --i) {
        const Token& t = tokens[static_cast<std::size_t>(i)];
        if (!t.IsDigit()) {
            out.append(t.text.rbegin(), t.text.rend());
            continue;
        }
        if (remaining > 0)
            put(digits[static_cast<std::size_t>(--remaining)]);
        else if (t.kind == Token::Zero)
            put('0');
        // The surplus is written before the loop goes on to literals further left, so a prefix
        // stays in front of the whole number.
        if (i == leftmost) putRest();
    }
    return std::string(out.rbegin(), out.rend());
}

// Expects exactly one digit for each placeholder in tokens, as FormatSection supplies, since both
// are indexed together. Under "0.0##" the digits "500" show as "5": the two zeros under "#" are
// dropped, and a "0" placeholder or a non-zero digit ends the trimming.
std::string FillFraction(const std::vector<Token>& tokens, const std::string& digits) {
    // Trailing zeros under "#" placeholders are left out.
    std::vector<const Token*> placeholders;
    for (const auto& t : tokens)
        if (t.IsDigit()) placeholders.push_back(&t);
    std::size_t shown = digits.size();
    while (shown > 0 && placeholders[shown - 1]->kind == Token::Hash && digits[shown - 1] == '0') --shown;
    std::string out;
    std::size_t k = 0;
    for (const auto& t : tokens) {
        if (!t.IsDigit()) {
            out += t.text;
        } else {
            if (k < shown) out += digits[k];
            ++k;
        }
    }
    return out;
}

// Formats a value that must not be negative; Format adds any sign. Scaling comes first, so that
// rounding acts on the number as it will be shown: 0.256 under "0%" becomes 25.6 and then 26%.
std::string FormatSection(double absValue, const NumberPattern& p) {
    const std::string decimalSymbol = text::LocaleDecimalSymbol();
    const std::string groupSymbol = text::LocaleThousandsSymbol();
    if (p.percent) absValue *= 100.0;
    for (int i = 0; i < p.scaleThousands; ++i) absValue /= 1000.0;
    const int nFrac = CountDigits(p.fracPart);
    std::string intDigits, fracDigits;
    std::string exponentText;
    if (p.hasExp) {
        const int nInt = CountDigits(p.intPart);
        // In exponent form the integer and fraction placeholders together set how many significant
        // digits are shown.
        const int sigCount = std::max(nInt, 0) + nFrac;
        int e10 = 0;
        std::string sig;
        if (absValue > 0 && sigCount > 0) {
            SignificantDigits(absValue, sig, e10);
            std::string kept = sig.substr(0, std::min<std::size_t>(sig.size(), static_cast<std::size_t>(sigCount)));
            if (static_cast<std::size_t>(sigCount) < sig.size() && sig[static_cast<std::size_t>(sigCount)] >= '5') {
                IncrementDigits(kept);
                if (kept.size() > static_cast<std::size_t>(sigCount)) {
                    // Rounding 9996 to three digits turns "999" into "1000"; dropping the last
                    // zero and raising the exponent gives 1.00E+04. It also keeps the length
                    // within sigCount, without which the subtraction below would wrap round.
                    kept.pop_back();
                    ++e10;
                }
            }
            // Only patterns asking for more than the 15 digits available need these zeros.
            kept.append(static_cast<std::size_t>(sigCount) - kept.size(), '0');
            sig = kept;
        } else {
            sig = std::string(static_cast<std::size_t>(sigCount), '0');
        }
        // The exponent allows for the digits placed before the point: 12345 is 1.23E+04 under
        // "0.00E+00" and 12.3E+03 under "00.0E+00". With no integer placeholder the first digit
        // stands after the point, which adds one. Zero takes exponent 0.
        const int exponent = absValue > 0 ? (nInt > 0 ? e10 - (nInt - 1) : e10 + 1) : 0;
        intDigits = sig.substr(0, static_cast<std::size_t>(nInt));
        fracDigits = sig.substr(static_cast<std::size_t>(nInt));
        const std::size_t nz = intDigits.find_first_not_of('0');
        intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
        std::string expDigits = std::to_string(std::abs(exponent));
        // Zeros in the exponent part set a minimum width, not a limit: "E+00" shows 4 as E+04 and
        // 123 as E+123.
        int minDigits = 0;
        for (const auto& t : p.expPart)
            if (t.kind == Token::Zero) ++minDigits;
        if (static_cast<int>(expDigits.size()) < minDigits)
            expDigits.insert(0, static_cast<std::size_t>(minDigits) - expDigits.size(), '0');
        exponentText = "E";
        if (exponent < 0)
            exponentText += '-';
        else if (p.expPlus)
            exponentText += '+';
        // The first placeholder receives the whole exponent and later ones add nothing; literals
        // keep their places around it.
        bool digitsPlaced = false;
        for (const auto& t : p.expPart) {
            if (!t.IsDigit()) {
                exponentText += t.text;
            } else if (!digitsPlaced) {
                exponentText += expDigits;
                digitsPlaced = true;
            }
        }
    } else {
        FixedDigits(absValue, nFrac, intDigits, fracDigits);
    }
    std::string out = FillInteger(p.intPart, intDigits, p.grouping, groupSymbol);
    // The point shows whenever the pattern has one, even if no fraction digit follows: 2 under
    // "0.##" gives "2.".
    if (p.hasPoint) out += decimalSymbol;
    out += FillFraction(p.fracPart, fracDigits);
    out += exponentText;
    return out;
}

// Looks for a text mark outside quotes and escapes, which makes the pattern one for FormatText.
// "!" alone does not count.
bool IsTextPattern(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            const std::size_t end = pattern.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\') {
            ++i;
        } else if (c == '@' || c == '&' || c == '<' || c == '>') {
            return true;
        }
    }
    return false;
}

// Upper or lower case of a letter: ASCII, Latin-1 and the full-width Latin letters.
char16_t ChangeCase(char16_t ch, int caseMode) {
    // The letters of these ranges lie 32 apart from their other case. The multiplication and
    // division signs sit inside the ranges and are left out, and the ranges stop short of sharp s
    // and y with diaeresis, whose other case is not 32 away.
    const bool latin1Upper = ch >= 0xC0 && ch <= 0xDE && ch != 0xD7;
    const bool latin1Lower = ch >= 0xE0 && ch <= 0xFE && ch != 0xF7;
    if (caseMode > 0) {
        if ((ch >= u'a' && ch <= u'z') || latin1Lower || (ch >= 0xFF41 && ch <= 0xFF5A)) return static_cast<char16_t>(ch - 32);
    } else if (caseMode < 0) {
        if ((ch >= u'A' && ch <= u'Z') || latin1Upper || (ch >= 0xFF21 && ch <= 0xFF3A)) return static_cast<char16_t>(ch + 32);
    }
    return ch;
}

// Fills the placeholders with the value's UTF-16 units, one each. Filling starts from the right
// unless "!" occurs anywhere in the pattern: "12" under "@@@@" gets two blanks in front, under
// "!@@@@" two behind, and under "&&&&" none.
std::string FormatText(std::string_view value, std::string_view pattern) {
    struct TextToken {
        bool placeholder;
        bool blankWhenEmpty;  // "@" (else "&")
        std::u16string text;
    };
    std::vector<TextToken> tokens;
    bool leftToRight = false;
    int caseMode = 0;  // -1 lower, 1 upper
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            const std::size_t end = pattern.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            tokens.push_back({false, false, text::Utf8ToUtf16(pattern.substr(i + 1, stop - i - 1))});
            i = stop;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            tokens.push_back({false, false, text::Utf8ToUtf16(pattern.substr(++i, 1))});
        } else if (c == '@' || c == '&') {
            tokens.push_back({true, c == '@', {}});
        } else if (c == '!') {
            leftToRight = true;
        } else if (c == '<') {
            caseMode = -1;
        } else if (c == '>') {
            caseMode = 1;
        } else {
            tokens.push_back({false, false, std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(c)))});
        }
    }
    std::u16string v = text::Utf8ToUtf16(value);
    // The case mark applies to the whole value wherever it stands in the pattern, and the last
    // mark wins. Literals keep their own case.
    for (auto& ch : v) ch = ChangeCase(ch, caseMode);
    // Runs parallel to tokens; only the entries of placeholders are used.
    std::vector<std::u16string> filled(tokens.size());
    int firstPh = -1, lastPh = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].placeholder) {
            if (firstPh < 0) firstPh = static_cast<int>(i);
            lastPh = static_cast<int>(i);
        }
    if (firstPh < 0) {
        // No placeholder: the whole text, in the case asked for, between the literal parts.
        std::u16string out;
        for (const TextToken& t : tokens) out += t.text;
        return text::Utf16ToUtf8(out + v);
    }
    if (!leftToRight) {
        std::size_t remaining = v.size();
        for (int i = lastPh; i >= firstPh; --i) {
            const TextToken& t = tokens[static_cast<std::size_t>(i)];
            if (!t.placeholder) continue;
            if (remaining > 0) {
                filled[static_cast<std::size_t>(i)] = v.substr(--remaining, 1);
            } else if (t.blankWhenEmpty) {
                filled[static_cast<std::size_t>(i)] = u" ";
            }
            // A value longer than the pattern is not cut: the first placeholder also takes
            // everything still left, so "abcd" under "@@" stays "abcd". Filling from the left
            // gives the rest to the last placeholder instead.
            if (i == firstPh && remaining > 0)
                filled[static_cast<std::size_t>(i)].insert(0, v.substr(0, remaining));
        }
    } else {
        std::size_t next = 0;
        for (int i = firstPh; i <= lastPh; ++i) {
            const TextToken& t = tokens[static_cast<std::size_t>(i)];
            if (!t.placeholder) continue;
            if (next < v.size()) {
                filled[static_cast<std::size_t>(i)] = v.substr(next++, 1);
            } else if (t.blankWhenEmpty) {
                filled[static_cast<std::size_t>(i)] = u" ";
            }
            if (i == lastPh && next < v.size()) filled[static_cast<std::size_t>(i)] += v.substr(next);
        }
    }
    std::u16string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) out += tokens[i].placeholder ? filled[i] : tokens[i].text;
    return text::Utf16ToUtf8(out);
}

// Gives the named formats as ordinary patterns, so they share the parsing and rounding of the
// rest; any other text comes back unchanged.
std::string NamedNumberPattern(std::string_view pattern) {
    if (pattern == "Fixed") return "0.00";
    if (pattern == "Standard") return "#,##0.00";
    if (pattern == "Percent") return "0.00%";
    if (pattern == "Scientific") return "0.00E+00";
    return std::string(pattern);
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
    if (pattern.empty() || pattern == "General Number") return CStr(value);
    if (pattern == "Yes/No") return value != 0 ? "Yes" : "No";
    if (pattern == "True/False") return value != 0 ? "True" : "False";
    if (pattern == "On/Off") return value != 0 ? "On" : "Off";
    const std::vector<std::string> sections = SplitSections(NamedNumberPattern(pattern));
    if (std::isnan(value)) return "NaN";
    const bool negative = value < 0;
    const double absValue = std::fabs(value);
    // The second section gets the value without its sign and has to show the sign itself: -5 under
    // "0;(0)" gives (5). An empty section falls back to the first, where the minus is added in
    // front.
    if (negative && sections.size() >= 2 && !sections[1].empty())
        return FormatSection(absValue, ParseNumberPattern(sections[1]));
    // The test is on the value itself, not on the rounded result: 0.001 under "0.00;;0" uses the
    // first section and shows as 0.00.
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        return FormatSection(absValue, ParseNumberPattern(sections[2]));
    const std::string body = FormatSection(absValue, ParseNumberPattern(sections[0]));
    return negative ? "-" + body : body;
}

std::string Format(std::string_view value, std::string_view pattern) {
    // Text marks are checked before the value is tried as a number, so a string of digits under
    // "@@@-@@@@" is filled in character by character: "5551234" becomes 555-1234.
    if (IsTextPattern(pattern)) return FormatText(value, pattern);
    double number = 0;
    // An empty pattern leaves the text alone, where the numeric overload would rewrite it through
    // CStr.
    if (!pattern.empty() && TryParseNumber(value, number)) return Format(number, pattern);
    return std::string(value);
}

// Writes t by its pattern, taking the fields as they are: tm_yday and tm_wday must be filled in
// for "y" and the day names. Month and day names are English whatever the locale.
std::string FormatDateTime(const std::tm& t, std::string_view pattern) {
    static const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    static const char* const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::string p(pattern);
    // General Date leaves out the time when it is exactly midnight.
    if (pattern == "General Date")
        p = (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0) ? "yyyy/mm/dd" : "yyyy/mm/dd hh:nn:ss";
    else if (pattern == "Short Date")
        p = "yyyy/mm/dd";
    else if (pattern == "Long Time")
        p = "hh:nn:ss";
    else if (pattern == "Short Time")
        p = "hh:nn";
    auto two = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d", v);
        return std::string(b);
    };
    std::string out;
    // Decides what "m" means. It is set by an hour and cleared by any other field, but not by
    // separators or literals, so in "yyyy/mm/dd hh:mm" the first "mm" is the month and the second
    // the minutes.
    bool afterHour = false;
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        const char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        // Counts repeats of a field letter in either case; the length of the run selects the form.
        // Other characters have a run of one.
        while (i + run < p.size() && (p[i + run] | 0x20) == lc && std::string("ymdhns").find(lc) != std::string::npos)
            ++run;
        if (c == '"') {
            const std::size_t end = p.find('"', i + 1);
            const std::size_t stop = end == std::string::npos ? p.size() : end;
            out += p.substr(i + 1, stop - i - 1);
            // For an unclosed quote this goes one past the end, which the loop's condition
            // accepts.
            i = stop + 1;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            out += p[i + 1];
            i += 2;
            continue;
        }
        switch (lc) {
        case 'y':
            // Three or more letters give the full year, two its last two digits, and a single "y"
            // the day of the year counted from 1: 1 February is 32.
            if (run >= 3) out += std::to_string(t.tm_year + 1900);
            else if (run == 2) out += two((t.tm_year + 1900) % 100);
            else out += std::to_string(t.tm_yday + 1);
            afterHour = false;
            break;
        case 'm':
            // Only "m" and "mm" can mean minutes; "mmm" and "mmmm" are month names even straight
            // after an hour.
            if (afterHour && run <= 2) {
                out += run == 2 ? two(t.tm_min) : std::to_string(t.tm_min);
            } else if (run >= 4) {
                out += monthNames[t.tm_mon % 12];
            } else if (run == 3) {
                out += std::string(monthNames[t.tm_mon % 12]).substr(0, 3);
            } else {
                out += run == 2 ? two(t.tm_mon + 1) : std::to_string(t.tm_mon + 1);
            }
            afterHour = false;
            break;
        case 'd':
            if (run >= 4) out += dayNames[t.tm_wday % 7];
            else if (run == 3) out += std::string(dayNames[t.tm_wday % 7]).substr(0, 3);
            else out += run == 2 ? two(t.tm_mday) : std::to_string(t.tm_mday);
            afterHour = false;
            break;
        case 'h':
            out += run >= 2 ? two(t.tm_hour) : std::to_string(t.tm_hour);
            afterHour = true;
            break;
        case 'n':
            out += run >= 2 ? two(t.tm_min) : std::to_string(t.tm_min);
            afterHour = false;
            break;
        case 's':
            out += run >= 2 ? two(t.tm_sec) : std::to_string(t.tm_sec);
            afterHour = false;
            break;
        default:
            // Copied as it stands, so "/" and ":" are not replaced by locale separators and
            // multi-byte characters pass through whole.
            out.append(p, i, run);
            break;
        }
        i += run;
    }
    return out;
}

// The current local time with all fields set, weekday and day of the year included, ready for
// FormatDateTime. localtime_r is the POSIX form that fills the caller's own structure, so threads
// do not share a result buffer.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

}  // namespace twr::vb
