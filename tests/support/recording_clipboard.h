// A text clipboard for window tests: keeps what the window put on it and counts the clears;
// installed for its lifetime.
#pragma once
#include <string>

#include "platform/forms/text_clipboard.h"

namespace twr::test {

class RecordingClipboard final : public forms::TextClipboard {
public:
    RecordingClipboard() : previous_(forms::SetTextClipboard(this)) {}
    ~RecordingClipboard() override { forms::SetTextClipboard(previous_); }
    RecordingClipboard(const RecordingClipboard&) = delete;
    RecordingClipboard& operator=(const RecordingClipboard&) = delete;

    void Clear() override {
        text.clear();
        ++clears;
    }
    void SetText(const std::string& t) override { text = t; }
    std::string Text() const override { return text; }

    std::string text;
    int clears = 0;

private:
    forms::TextClipboard* previous_;
};

}  // namespace twr::test
