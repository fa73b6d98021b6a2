#include "outside/invsim/configuration.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace twr::invsim {

LONG WriteInverterConfiguration(const InverterDescription& d) {
    const auto word = [](std::uint16_t w) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(w));
        reg::Value v;
        v.type = REG_SZ;
        v.text = text;
        return v;
    };
    const auto dword = [](std::uint16_t n) {
        reg::Value v;
        v.type = REG_DWORD;
        v.dword = n;
        return v;
    };
    const std::vector<std::pair<const char*, reg::Value>> values = {
        {"ParamClearWord0", word(d.paramClearWords[0])},
        {"ParamClearWord1", word(d.paramClearWords[1])},
        {"ParamClearWord2", word(d.paramClearWords[2])},
        {"NetParamClearWord0", word(d.netParamClearWords[0])},
        {"NetParamClearWord1", word(d.netParamClearWords[1])},
        {"ResetWord", word(d.resetWord)},
        {"ErrorHistoryResetWord", word(d.errorHistoryResetWord)},
        {"Level2Command", word(d.level2Command)},
        {"Level2Word", word(d.level2Word)},
        {"Level3Command", word(d.level3Command)},
        {"Level3Word", word(d.level3Word)},
        {"BufferingStartWord", word(d.bufferingStartWord)},
        {"BufferingStopWord", word(d.bufferingStopWord)},
        {"UsbVendorId", dword(d.usbVendorId)},
        {"UsbProductId", dword(d.usbProductId)},
    };
    std::vector<reg::ValueWrite> writes;
    for (const auto& [name, value] : values)
        writes.push_back({reg::Hive::LocalMachine, InverterConfigurationKey, name, value});
    return reg::SetValues(writes);
}

}  // namespace twr::invsim
