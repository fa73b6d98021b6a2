// The drag and drop of the windows' controls: a label dragged from its MouseDown (Label::Drag)
// until the mouse button is released, with DragOver and DragDrop at the label under the mouse
// (of any window of the program) and the window's own drag-over elsewhere. The program runs the
// drag itself, from the mouse moves the pressed label receives, as a drag within one program is
// run; what reaches a target is Qt's drag events carrying the source in a private MIME type, so a
// target takes a drag however it was started. Internal to the forms layer. GUI thread only.
#pragma once
#include <string>

class QMimeData;
class QWidget;

namespace twr::forms {

class Control;
class Form;
class Label;

// The MIME type naming the dragged control: "<window name>\n<control name>\n<index>".
inline constexpr const char* kControlDragMimeType = "application/x-twr-control";
// The data of a drag of `source`, and the control data names (nullptr when its window is not
// loaded or it has no such control).
QMimeData* ControlDragData(const Control& source);
Control* ControlOfDragData(const QMimeData* data);

// Makes a label's widget and a window's client area take drags.
void AcceptControlDrags(Label& label);
void AcceptFormDrags(Form& form, QWidget* client);
// Starts the drag of `source` (nothing while another drag runs).
void StartControlDrag(Label& source);
// Whether a drag runs.
bool ControlDragRunning();

}  // namespace twr::forms
