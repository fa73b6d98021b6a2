// An animation control: plays a short clip in a window. The clip is named by its path as the
// callers name it; what plays is the GIF of the same base name in the same folder ("search.avi"
// plays "search.gif"), through Qt's movie player. Without that file the control stays empty and
// still. GUI thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/forms/controls.h"

class QMovie;

namespace twr::forms {

class Animation : public Control {
public:
    Animation(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~Animation() override;
    // Opens the clip (the GIF of its base name); false when there is none to play.
    bool Open(const std::string& path);
    void Play();
    void Stop();  // holds the current frame
    void Close();
    bool Playing() const;
    bool HasClip() const { return movie_ != nullptr; }

private:
    QMovie* movie_ = nullptr;  // owned by the label
};

}  // namespace twr::forms
