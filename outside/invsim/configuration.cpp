/*
 * Turns the words and ids of an inverter description into registry values under one key and hands
 * them over in a single call. Two small converters settle the registry type, text for words and a
 * number for ids, and the caller gets that call's error code unchanged.
 */
#include "outside/invsim/configuration.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace twr::invsim {

LONG WriteInverterConfiguration(const InverterDescription& d) {
    // Sixteen bits give exactly four digits, padded with zeros: 0x1A becomes "001A". With its NUL
    // that fits the eight-character buffer.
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
    // Nothing is skipped here: a word that the description file left out was loaded as 0 and is
    // written as "0000".
    const std::vector<std::pair<const char*, reg::Value>> values = {
        {ParamClearWordNames[0], word(d.paramClearWords[0])},
        {ParamClearWordNames[1], word(d.paramClearWords[1])},
        {ParamClearWordNames[2], word(d.paramClearWords[2])},
        {NetParamClearWordNames[0], word(d.netParamClearWords[0])},
        {NetParamClearWordNames[1], word(d.netParamClearWords[1])},
        {ResetWordName, word(d.resetWord)},
        {ErrorHistoryResetWordName, word(d.errorHistoryResetWord)},
        {Level2CommandName, word(d.level2Command)},
        {Level2WordName, word(d.level2Word)},
        {Level3CommandName, word(d.level3Command)},
        {Level3WordName, word(d.level3Word)},
        {BufferingStartWordName, word(d.bufferingStartWord)},
        {BufferingStopWordName, word(d.bufferingStopWord)},
        {UsbVendorIdName, dword(d.usbVendorId)},
        {UsbProductIdName, dword(d.usbProductId)},
    };
    std::vector<reg::ValueWrite> writes;
    for (const auto& [name, value] : values)
        writes.push_back({reg::Hive::LocalMachine, InverterConfigurationKey, name, value});
    return reg::SetValues(writes);
}

}  // namespace twr::invsim
