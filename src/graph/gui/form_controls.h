// The named-control access of the graph's printing (NamedControls) over a window of the forms
// layer: controls found by name and index, positions in pixels of their containers.
#pragma once
#include "graph/graph_view.h"

namespace twr::forms {
class Control;
class Form;
}  // namespace twr::forms

namespace twr::graph {

// Keeps no control pointers: each call searches the form again by name and index.
class FormControls final : public NamedControls {
public:
    // The form is held by reference, so it has to outlive this object.
    explicit FormControls(forms::Form& form) : form_(form) {}

    // The getters can leave the index out; the setters take their new value after it, so there it
    // must be given.
    std::string Caption(const std::string& name, int index = -1) const override;
    void SetCaption(const std::string& name, int index, const std::string& text) override;
    bool Value(const std::string& name, int index = -1) const override;
    void SetValue(const std::string& name, int index, bool value) override;
    bool Visible(const std::string& name, int index = -1) const override;
    void SetVisible(const std::string& name, int index, bool visible) override;
    ControlBox Box(const std::string& name, int index = -1) const override;
    void SetLeft(const std::string& name, int index, double left) override;
    void SetTop(const std::string& name, int index, double top) override;
    void LinePoints(const std::string& name, int index, double& x1, double& y1, double& x2, double& y2) const override;
    void SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) override;
    forms::Picture Picture(const std::string& name, int index = -1) const override;
    void SetPicture(const std::string& name, int index, const forms::Picture& picture) override;

private:
    // Const covers this adapter only: the control returned can be changed, which lets getters and
    // setters share one lookup.
    forms::Control& Find(const std::string& name, int index) const;
    // The body is in the source file, so only code in that file can instantiate it.
    template <class T>
    T& Find(const std::string& name, int index) const;
    forms::Form& form_;
};

}  // namespace twr::graph
