// The user's decimal symbol. Screens show numbers with it; files and the amplifier always use
// ".". It is taken from the process's numeric locale (LC_ALL, LC_NUMERIC, LANG) on first use and
// can be set (tests, a settings window).
#pragma once
#include <string>
#include <string_view>

namespace twr::text {

std::string LocaleDecimalSymbol();
void SetLocaleDecimalSymbol(std::string_view symbol);
// The digit-group symbol used by Format's "#,##0": the locale's, or "," (or "." when the decimal
// symbol is ",") when the locale has none.
std::string LocaleThousandsSymbol();
void SetLocaleThousandsSymbol(std::string_view symbol);
// Forgets the set symbols; the next use reads the locale again.
void ResetDecimalSymbolState();

// Every locale decimal symbol replaced by "." (a number text as typed -> its file form).
std::string ToPointDecimalText(std::string_view text);
// Every "." replaced by the locale decimal symbol (a file number text -> its screen form).
std::string ToLocaleDecimalText(std::string_view text);

}  // namespace twr::text
