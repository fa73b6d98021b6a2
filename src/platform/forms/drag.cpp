/*
 * Carries a label drag from start to drop inside the program, with a tracker on the sending side
 * and a filter on each receiving widget. DragTracker watches the application's mouse events, finds
 * the marked widget under the mouse and sends it Qt's enter, move, leave and drop events.
 * DragTargetFilter, installed on that widget, turns them back into DragOver, DragDrop or
 * Form_DragOver calls. The source travels between them as text in the MIME data and is looked up
 * again at each event.
 */
#include "platform/forms/drag.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::forms {

namespace {

// Marks the widgets that take drags, so that the drag finds its target among their children.
constexpr const char* kDropTargetProperty = "twrDropTarget";

// Names the source instead of pointing at it, so that a window unloaded during the drag is simply
// not found at the next lookup.
struct DragSourceName {
    std::string form;
    std::string control;
    int index = -1;
};

// Takes exactly three lines, so a name with a line break in it makes the data unreadable. The
// lines Main, lblA and 2 give form Main, control lblA and index 2; an index that is no number
// fails, with name.index already overwritten.
bool ParseDragData(const QMimeData* data, DragSourceName& name) {
    if (!data || !data->hasFormat(kControlDragMimeType)) return false;
    const QList<QByteArray> parts = data->data(kControlDragMimeType).split('\n');
    if (parts.size() != 3) return false;
    bool ok = false;
    name.index = parts[2].toInt(&ok);
    if (!ok) return false;
    name.form = parts[0].toStdString();
    name.control = parts[1].toStdString();
    return true;
}

Control* FindSource(const DragSourceName& name) {
    Form* form = FindLoadedForm(name.form);
    return form ? form->FindControl(name.control, name.index) : nullptr;
}

// The drag running now (one at a time).
class DragTracker;
DragTracker* runningDrag = nullptr;

// Runs a drag from the mouse moves and the release that the program receives while the button
// is held: the widget under the mouse that takes drags gets Qt's drag events.
class DragTracker : public QObject {
public:
    // Being a child of the source's widget, the tracker dies with it, and the destructor then
    // takes back the filter and the cursor even when no release arrives.
    explicit DragTracker(Label& source) : QObject(source.Widget()), data_(ControlDragData(source)) {
        runningDrag = this;
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
        qApp->installEventFilter(this);
    }
    ~DragTracker() override {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        if (runningDrag == this) runningDrag = nullptr;
    }
    DragTracker(const DragTracker&) = delete;
    DragTracker& operator=(const DragTracker&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A mouse event passes the window first, then each widget it is offered to: the widgets
        // are enough.
        if (!watched->isWidgetType() || finished_) return false;
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A move that the widget under the mouse leaves unused is offered to its parents
            // too: one move is one step of the drag.
            const QPoint global = mouse->globalPosition().toPoint();
            if (global == lastGlobal_ && mouse->timestamp() == lastTimestamp_) return false;
            lastGlobal_ = global;
            lastTimestamp_ = mouse->timestamp();
            Over(global, mouse->modifiers());
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            Drop(mouse->globalPosition().toPoint(), mouse->modifiers());
            // deleteLater deletes only once the event loop runs again, so the filter can still see
            // events until then; finished_ makes it ignore them. ControlDragRunning also stays
            // true that long.
            finished_ = true;
            deleteLater();
            return true;  // the release ends the drag: it is no click
        }
        return false;
    }

private:
    static QWidget* TargetAt(const QPoint& global) {
        // Climbs from the innermost widget, so a label that takes drags wins over the window it
        // lies in. A widget without the property reads as false.
        for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
            if (w->property(kDropTargetProperty).toBool()) return w;
        }
        return nullptr;
    }
    // The position is translated into the target's own coordinates. sendEvent delivers before it
    // returns, so the events can live on the stack and borrow data_.
    void Send(QWidget* target, QEvent::Type type, const QPoint& global, Qt::KeyboardModifiers modifiers) {
        const QPoint at = target->mapFromGlobal(global);
        switch (type) {
        case QEvent::DragEnter: {
            QDragEnterEvent e(at, Qt::MoveAction, data_.get(), Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        case QEvent::DragMove: {
            QDragMoveEvent e(at, Qt::MoveAction, data_.get(), Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        case QEvent::DragLeave: {
            QDragLeaveEvent e;
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        default: {
            QDropEvent e(QPointF(at), Qt::MoveAction, data_.get(), Qt::NoButton, modifiers);
            QCoreApplication::sendEvent(target, &e);
            break;
        }
        }
    }
    // Enters the target under the mouse (leaving the one before) or moves over it.
    QWidget* Reach(const QPoint& global, Qt::KeyboardModifiers modifiers) {
        QWidget* now = TargetAt(global);
        // Gives the target back only when it is the same as at the last step: the move that enters
        // a widget sends DragEnter and no DragMove. target_ reads null once its widget is
        // destroyed, and then no DragLeave is sent.
        if (now != target_) {
            if (target_) Send(target_, QEvent::DragLeave, global, modifiers);
            target_ = now;
            if (now) Send(now, QEvent::DragEnter, global, modifiers);
            return nullptr;
        }
        return now;
    }
    void Over(const QPoint& global, Qt::KeyboardModifiers modifiers) {
        if (QWidget* same = Reach(global, modifiers)) Send(same, QEvent::DragMove, global, modifiers);
    }
    void Drop(const QPoint& global, Qt::KeyboardModifiers modifiers) {
        // A release over a widget that no move had reached still enters it first, so a drop always
        // follows a DragEnter.
        Reach(global, modifiers);
        if (target_) Send(target_, QEvent::Drop, global, modifiers);
    }

    std::unique_ptr<QMimeData> data_;
    QPointer<QWidget> target_;
    bool finished_ = false;
    QPoint lastGlobal_;
    quint64 lastTimestamp_ = 0;
};

}  // namespace

// Turns Qt's drag events on a label or a window into its DragOver and DragDrop.
class DragTargetFilter : public QObject {
public:
    DragTargetFilter(Label* label, Form* form, QObject* parent) : QObject(parent), label_(label), form_(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            DragSourceName name;
            if (!ParseDragData(e->mimeData(), name)) return false;
            e->acceptProposedAction();
            const bool entering = event->type() == QEvent::DragEnter;
            if (entering) source_ = name;
            // The state is 0 on entering, 1 on leaving and 2 while moving over the target.
            if (Control* source = FindSource(name)) Raise(*source, entering ? 0 : 2, e->position().toPoint());
            return true;
        }
        case QEvent::DragLeave: {
            // A leave event carries no data, so the source is the one stored at DragEnter; without
            // one the leave belongs to a drag of something else.
            if (!source_) return false;
            const DragSourceName name = *source_;
            source_.reset();
            if (Control* source = FindSource(name)) Raise(*source, 1, QPoint());
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            DragSourceName name;
            if (!ParseDragData(e->mimeData(), name)) return false;
            e->acceptProposedAction();
            source_.reset();
            Control* source = FindSource(name);
            // Only a label has a drop event to raise; on a window the drop is accepted and nothing
            // more happens.
            if (source && label_ && !label_->Destroying() && label_->DragDrop) label_->DragDrop(*source);
            return true;
        }
        default: return false;
        }
    }

private:
    void Raise(Control& source, int state, const QPoint& at) {
        if (label_) {
            if (!label_->Destroying() && label_->DragOver) label_->DragOver(source, state);
        } else if (form_) {
            form_->Form_DragOver(source, PixelsToTwips(at.x()), PixelsToTwips(at.y()), state);
        }
    }
    Label* label_;
    Form* form_;
    std::optional<DragSourceName> source_;  // the source of the drag now over the target
};

QMimeData* ControlDragData(const Control& source) {
    auto* data = new QMimeData;
    const std::string text = source.Parent().Name() + "\n" + source.Name() + "\n" + std::to_string(source.Index());
    data->setData(kControlDragMimeType, QByteArray::fromStdString(text));
    return data;
}

Control* ControlOfDragData(const QMimeData* data) {
    DragSourceName name;
    return ParseDragData(data, name) ? FindSource(name) : nullptr;
}

void AcceptControlDrags(Label& label) {
    QWidget* w = label.Widget();
    w->setAcceptDrops(true);
    // setAcceptDrops opens the widget to Qt's own drags, while the property is what TargetAt looks
    // for. The filter is the widget's child and goes with it.
    w->setProperty(kDropTargetProperty, true);
    w->installEventFilter(new DragTargetFilter(&label, nullptr, w));
}

void AcceptFormDrags(Form& form, QWidget* client) {
    client->setAcceptDrops(true);
    client->setProperty(kDropTargetProperty, true);
    client->installEventFilter(new DragTargetFilter(nullptr, &form, client));
}

void StartControlDrag(Label& source) {
    if (runningDrag || !source.Widget()) return;
    // Nobody keeps the pointer: the tracker deletes itself after the release, or goes with the
    // source's widget.
    new DragTracker(source);
}

bool ControlDragRunning() { return runningDrag != nullptr; }

}  // namespace twr::forms
