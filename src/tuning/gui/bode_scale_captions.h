// What every Bode graph window shows beside its graphs the same way: the seven scale captions of
// a graph and the pictures of its shift buttons. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

// The picture of a button from the data folder in place of its caption. The pictures are
// decoration: without one the button keeps its caption.
inline void SetButtonPicture(forms::CommandButton& button, const std::string& caption, const std::string& file) {
    button.SetCaption(caption);
    try {
        button.SetPicture(forms::LoadPicture(app::DataFolder + file));
        button.SetCaption("");
    } catch (const vb::VbError&) {
        // Left with its caption.
    }
}

// The seven scale captions of a Bode graph: `middle` at the fourth, `perDiv` apart, the larger
// values above.
inline void SetScaleCaptions(const std::array<std::unique_ptr<forms::Label>, 7>& captions, std::int32_t middle,
                             std::int32_t perDiv) {
    std::int32_t value[7] = {};
    value[3] = middle;
    for (int n = 2; n >= 0; --n) value[n] = value[n + 1] + perDiv;
    for (int n = 4; n <= 6; ++n) value[n] = value[n - 1] - perDiv;
    for (std::size_t n = 0; n < 7; ++n) captions[n]->SetCaption(vb::CStr(value[n]));
}

}  // namespace twr::tuning
