#include "platform/forms/list_view.h"

#include <QIcon>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"

namespace twr::forms {

namespace {

QListWidget* ViewList(const ListView& view) { return static_cast<QListWidget*>(view.Widget()); }

int ShiftBits(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= vbAltMask;
    return shift;
}

int ButtonBits(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
    }
}

QIcon IconOf(const std::vector<std::string>& files, int position) {
    if (position < 1 || position > static_cast<int>(files.size())) return {};
    return QIcon(QPixmap(ToQ(files[static_cast<std::size_t>(position - 1)])));
}

}  // namespace

// The list's mouse events, seen on its viewport before the list handles them.
class ListViewMouseFilter : public QObject {
public:
    ListViewMouseFilter(ListView& view, QObject* parent) : QObject(parent), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            // A double-click arrives in place of the second press.
            if (view_.MouseDown) {
                view_.MouseDown(ButtonBits(mouse->button()), ShiftBits(mouse->modifiers()), PixelsToTwips(at.x()),
                                PixelsToTwips(at.y()));
            }
            doubleClicked_ = type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton;
            if (doubleClicked_ && view_.DblClick) view_.DblClick();
        } else if (mouse->button() == Qt::LeftButton) {
            // The release that ends a double-click is no click of its own.
            const bool click = !doubleClicked_;
            doubleClicked_ = false;
            if (click && view_.Click) view_.Click();
        }
        return false;
    }

private:
    ListView& view_;
    bool doubleClicked_ = false;
};

ListView::ListView(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "ListView") {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    Attach(list, container);
    list->viewport()->installEventFilter(new ListViewMouseFilter(*this, list));
    SetView(lvwList);
}

ListView::~ListView() { DestroyWidget(); }

void ListView::SetSmallImages(const std::vector<std::string>& files) {
    smallImages_ = files;
    for (int row = 0; row < Count(); ++row) ApplyIcon(row);
}

void ListView::SetLargeImages(const std::vector<std::string>& files) {
    largeImages_ = files;
    for (int row = 0; row < Count(); ++row) ApplyIcon(row);
}

void ListView::SetView(int view) {
    view_ = view;
    QListWidget* list = ViewList(*this);
    if (view == lvwIcon) {
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(32, 32));
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
    } else {
        list->setViewMode(QListView::ListMode);
        list->setIconSize(QSize(16, 16));
        list->setFlow(view == lvwList ? QListView::TopToBottom : QListView::LeftToRight);
        list->setWrapping(view != lvwList);
    }
    list->setResizeMode(QListView::Adjust);
    for (int row = 0; row < Count(); ++row) ApplyIcon(row);
}

void ListView::Clear() {
    entries_.clear();
    ViewList(*this)->clear();
}

int ListView::Add(const std::string& key, const std::string& text, int largeIcon, int smallIcon) {
    entries_.push_back({key, text, largeIcon, smallIcon});
    auto* item = new QListWidgetItem(ToQ(text));
    item->setData(Qt::UserRole, ToQ(key));
    ViewList(*this)->addItem(item);
    ApplyIcon(Count() - 1);
    return Count();
}

const ListView::Entry& ListView::Item(int position) const {
    if (position < 1 || position > Count()) vb::RaiseVbError(35600);  // index out of bounds
    return entries_[static_cast<std::size_t>(position - 1)];
}

int ListView::HitTest(int x, int y) const {
    QListWidgetItem* item = ViewList(*this)->itemAt(TwipsToPixels(x), TwipsToPixels(y));
    return item ? ViewList(*this)->row(item) + 1 : 0;
}

bool ListView::ItemCenter(int position, int& x, int& y) const {
    if (position < 1 || position > Count()) return false;
    QListWidget* list = ViewList(*this);
    const QRect rect = list->visualItemRect(list->item(position - 1));
    if (!rect.isValid()) return false;
    x = PixelsToTwips(rect.center().x());
    y = PixelsToTwips(rect.center().y());
    return true;
}

void ListView::ApplyIcon(int row) {
    const Entry& e = entries_[static_cast<std::size_t>(row)];
    QListWidgetItem* item = ViewList(*this)->item(row);
    if (!item) return;
    item->setIcon(view_ == lvwIcon ? IconOf(largeImages_, e.largeIcon) : IconOf(smallImages_, e.smallIcon));
}

}  // namespace twr::forms
