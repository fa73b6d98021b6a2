#include "params/params_wiring.h"

#include "app/param_table.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "params/host_words.h"

namespace twr::params {

void WireParamHooks() {
    auto& hooks = app::Hooks();
    hooks.markParamDefsUnloaded.Add([] { app::ParamDefLoaded = 0; });
    auto& seam = comm::Hooks();
    seam.wordToParamText = [](LONG group, LONG number, const std::string& word, std::string& valueText,
                              LONG& valueType) {
        std::int32_t format = 0;
        if (WordToParamText(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), word, valueText,
                            format) != 0) {
            valueType = format;
        }
    };
    seam.paramTextToWord = [](LONG group, LONG number, const std::string& valueText, std::string& word) {
        ParamTextToWord(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), valueText, word);
    };
}

}  // namespace twr::params
