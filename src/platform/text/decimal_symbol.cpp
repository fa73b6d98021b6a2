/*
 * Holds the user's decimal and digit-group symbols behind one mutex and exchanges the decimal
 * symbol with "." in number texts. A getter that finds its value unset loads from the numeric
 * locale; a setter overrides that until the reset clears both. The two converters fetch the symbol
 * through the locking getter first and replace text without the lock.
 */
#include "platform/text/decimal_symbol.h"

#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include "platform/state/state_resets.h"

namespace twr::text {

namespace {

std::mutex symbolMutex;
std::optional<std::string> decimalSymbol;
std::optional<std::string> thousandsSymbol;

// Reads both symbols from the environment's numeric locale without changing the process locale.
void LoadFromLocaleLocked() {
    std::string dec = ".";
    std::string group;
    // When the environment names a locale the system lacks, the result is null and the defaults
    // above stand: "." and no group symbol.
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        if (const char* r = nl_langinfo_l(RADIXCHAR, loc); r && *r) dec = r;
        if (const char* t = nl_langinfo_l(THOUSEP, loc); t) group = t;
        freelocale(loc);
    }
    // Fills only what is unset, so a symbol set by hand survives a load caused by the other one.
    if (!decimalSymbol) decimalSymbol = dec;
    if (!thousandsSymbol) {
        // The two symbols must differ. With "," set by hand and a locale that groups with ",", the
        // group symbol becomes ".".
        if (group.empty() || group == *decimalSymbol) group = (*decimalSymbol == ",") ? "." : ",";
        thousandsSymbol = group;
    }
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text would be found at every position without moving pos, and the loop would
    // not end.
    if (from.empty() || from == to) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

std::string LocaleDecimalSymbol() {
    std::lock_guard lock(symbolMutex);
    if (!decimalSymbol) LoadFromLocaleLocked();
    return *decimalSymbol;
}

void SetLocaleDecimalSymbol(std::string_view symbol) {
    std::lock_guard lock(symbolMutex);
    decimalSymbol = std::string(symbol);
    // The group symbol is derived again from the new decimal symbol. A group symbol set earlier is
    // lost too, so set the decimal symbol first.
    thousandsSymbol.reset();
}

std::string LocaleThousandsSymbol() {
    std::lock_guard lock(symbolMutex);
    if (!decimalSymbol || !thousandsSymbol) LoadFromLocaleLocked();
    return *thousandsSymbol;
}

void SetLocaleThousandsSymbol(std::string_view symbol) {
    std::lock_guard lock(symbolMutex);
    thousandsSymbol = std::string(symbol);
}

void ResetDecimalSymbolState() {
    std::lock_guard lock(symbolMutex);
    decimalSymbol.reset();
    thousandsSymbol.reset();
}

std::string ToPointDecimalText(std::string_view text) { return ReplaceAll(text, LocaleDecimalSymbol(), "."); }
std::string ToLocaleDecimalText(std::string_view text) { return ReplaceAll(text, ".", LocaleDecimalSymbol()); }

}  // namespace twr::text

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_decimal_symbol, twr::state::kRankPlatformDecimalSymbol,
                "platform decimal symbol", twr::text::ResetDecimalSymbolState)
