#include "params/param_services.h"

#include <cwctype>
#include <thread>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "params/hooks.h"
#include "params/param_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/utf.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"

namespace twr::params {

namespace {

WaitClock DefaultWaitClock() {
    return {[] {
                using namespace std::chrono;
                return duration<double>(steady_clock::now().time_since_epoch()).count();
            },
            [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); }};
}

WaitClock& Clock() {
    static WaitClock clock = DefaultWaitClock();
    return clock;
}

char16_t Fold(char16_t c) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c))); }

// Every occurrence of find replaced by with, comparing without regard to case.
std::u16string ReplaceNoCase(const std::u16string& text, const std::u16string& find, const std::u16string& with) {
    if (find.empty()) return text;
    std::u16string folded = text;
    for (char16_t& c : folded) c = Fold(c);
    std::u16string foldedFind = find;
    for (char16_t& c : foldedFind) c = Fold(c);
    std::u16string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = folded.find(foldedFind, at);
        if (hit == std::u16string::npos) break;
        out.append(text, at, hit - at);
        out += with;
        at = hit + find.size();
    }
    out.append(text, at, std::u16string::npos);
    return out;
}

}  // namespace

std::int16_t IsNotSignedInteger(const std::string& text, std::int16_t n) {
    const std::u16string u = twr::text::Utf8ToUtf16(text);
    for (int i = 1; i <= n; ++i) {
        if (static_cast<std::size_t>(i) > u.size()) vb::RaiseVbError(vb::VbErrInvalidCall);
        const char16_t c = u[static_cast<std::size_t>(i - 1)];
        if (c >= u'0' && c <= u'9') continue;
        if (c == u'-' && i == 1 && n > 1) continue;
        return 1;
    }
    return 0;
}

std::int16_t FilterValueText(std::string& text, std::int16_t& mode) {
    std::u16string kept;
    try {
        const std::u16string u = twr::text::Utf8ToUtf16(text::UCase(text));
        const std::u16string symbol = twr::text::Utf8ToUtf16(twr::text::LocaleDecimalSymbol());
        bool symbolKept = false;
        for (const char16_t c : u) {
            const bool digit = c >= u'0' && c <= u'9';
            if (mode == 0) {
                if (digit || (c >= u'A' && c <= u'F')) kept += c;
            } else if (mode == 1) {
                if (digit) {
                    kept += c;
                } else if (c == u'-' && kept.empty()) {
                    kept += c;
                } else if (!symbol.empty() && c == symbol[0] && !symbolKept) {
                    kept += c;
                    symbolKept = true;
                }
            }
        }
        text = twr::text::Utf16ToUtf8(kept);
        return -1;
    } catch (const vb::VbError&) {
        text = twr::text::Utf16ToUtf8(kept);
        return 0;
    }
}

std::string ReplaceTextForUnit(const std::string& text, const std::string& key, std::int16_t mode) {
    if (!((app::AmplifierType == 20 || app::AmplifierType == 21) && app::AmplifierSubKind == 2)) return text;
    if (mode == 1 && (key == "1401" || key == "1402" || key == "1403" || key == "1912" || key == "1913")) return text;
    try {
        std::u16string result = twr::text::Utf8ToUtf16(text);
        for (const auto& [find, with] : app::WordSubstitutionTable) {
            result = ReplaceNoCase(result, twr::text::Utf8ToUtf16(text::Trim(find)),
                                   twr::text::Utf8ToUtf16(text::Trim(with)));
        }
        return twr::text::Utf16ToUtf8(result);
    } catch (const vb::VbError&) {
        return text;
    }
}

void WaitSeconds(float& seconds) {
    WaitClock& clock = Clock();
    const double start = clock.now();
    while (clock.now() - start < static_cast<double>(seconds)) clock.pause();
}

WaitClock& WaitClockSource() { return Clock(); }

std::int16_t CheckPendingEdit() {
    if (app::HostToolKind != 0 && app::ParamsEdited) {
        app::ShowMessage("0367", "", app::kStyleExclamation, 0);
        return -1;
    }
    return 0;
}

void RefreshAfterParamEdit() {
    TreeRefreshing = true;
    try {
        app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", CurrentBlockValue,
                      std::int16_t{0}, std::string());
    } catch (...) {
        // The tree must not stay locked against station changes.
        TreeRefreshing = false;
        throw;
    }
    TreeRefreshing = false;
    app::ParamsEdited = false;
}

void ResetParamServices() {
    Clock() = DefaultWaitClock();
    Hooks().buildProjectCaption = nullptr;
}

}  // namespace twr::params
