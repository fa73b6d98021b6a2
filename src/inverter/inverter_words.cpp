#include "inverter/inverter_words.h"

#include <string>

#include "inverter/engine_codes.h"
#include "inverter/trace_writer.h"
#include "platform/registry/registry.h"

namespace twr::inverter {

bool ReadInverterWord(const char* name, std::uint16_t& word) {
    std::string text;
    const LONG error = reg::GetString(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, name, text);
    bool ok = error == 0 && text.size() == 4;
    std::uint32_t value = 0;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const char ch = text[i];
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else
            ok = false, d = 0;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    if (!ok) {
        TraceEvent("FT", "ReadInverterWord", kEngineNotOnType, "the inverter configuration has no word \"%s\"", name);
        return false;
    }
    word = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace twr::inverter
