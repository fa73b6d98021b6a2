// Flex grid over QTableWidget.
#include "platform/forms/flex_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "platform/forms/key_codes.h"
#include "platform/forms/qt_convert.h"

namespace twr::forms {

namespace {

// Marks a cell whose alignment SetCellAlignment chose, which column settings and new texts then
// leave alone. Qt::UserRole + 2 is in use too, written out where needed for a background that
// comes from the fixed style, so a new role needs a number of its own.
constexpr int kExplicitAlignmentRole = Qt::UserRole + 1;
// What the grid keeps on the item of column 0 of a row, so that it moves with the row.
constexpr int kGroupRole = Qt::UserRole + 3;
constexpr int kLevelRole = Qt::UserRole + 4;
constexpr int kCollapsedRole = Qt::UserRole + 5;
constexpr int kRowDataRole = Qt::UserRole + 6;

// The outline mark of a group row: a small box with "+" (collapsed) or "-" (expanded).
QPixmap OutlineMark(bool collapsed) {
    QPixmap mark(9, 9);
    mark.fill(Qt::white);
    QPainter p(&mark);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 8, 8);
    p.setPen(Qt::black);
    p.drawLine(2, 4, 6, 4);
    if (collapsed) p.drawLine(4, 2, 4, 6);
    return mark;
}

// An empty list gives no entries, which EditCell takes as the sign to open the text box. Empty
// parts count: "a||b" gives a, an empty entry and b, and "a|" ends in an empty entry.
std::vector<QString> SplitComboList(const std::string& list) {
    std::vector<QString> entries;
    if (list.empty()) return entries;
    std::string::size_type start = 0;
    for (;;) {
        auto bar = list.find('|', start);
        entries.push_back(QString::fromStdString(list.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return entries;
}

// Codes go in threes: the group of three picks left, centre or right, the remainder top, middle or
// bottom. 7 is in the right-hand group and 7 % 3 = 1, so middle. flexAlignGeneral is tested first,
// as it goes by the text: "12" stands right and "12a" left.
Qt::Alignment ToQtAlignment(int alignment, const QString& text) {
    if (alignment == flexAlignGeneral) {
        bool number = false;
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    Qt::Alignment horizontal = alignment <= 2 ? Qt::AlignLeft : alignment <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    int vertical = alignment % 3;
    return horizontal | (vertical == 0 ? Qt::AlignTop : vertical == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
}

// Right is 6 and middle is 1, so a cell set with 7 reads back 7. A cell aligned by the general
// rule reads back as the side its text took, 7 for "12". Without flags the result is 1.
int FromQtAlignment(Qt::Alignment a) {
    int h = (a & Qt::AlignRight) ? 6 : (a & Qt::AlignHCenter) ? 3 : 0;
    int v = (a & Qt::AlignBottom) ? 2 : (a & Qt::AlignTop) ? 0 : 1;
    return h + v;
}

}  // namespace

// The state behind the public methods, reached by GridEventFilter too. The current cell is kept
// here apart from the table's own, because a fixed cell can be current in the grid while the
// table's stays elsewhere.
struct FlexGrid::State {
    QTableWidget* table = nullptr;
    QTableView* frozen = nullptr;  // the fixed rows, laid over the top of the table
    QLineEdit* editor = nullptr;
    QComboBox* combo = nullptr;  // the editor of a cell with a drop-down list
    bool comboOpen = false;      // the open editor is the drop-down list
    std::string comboList;
    bool editSelectAll = true;
    int fixedRows = 1;
    int fixedCols = 1;
    int row = 1;
    int col = 1;
    int rowSel = 1;
    int colSel = 1;
    int mouseRow = -1;
    int mouseCol = -1;
    int allowResizing = flexResizeNone;
    // The border being dragged: the column or row (-1 none), where the press was and its size then.
    int dragCol = -1;
    int dragRow = -1;
    QPoint dragStart;
    int dragStartSize = 0;
    bool redraw = true;
    // Set while the grid moves the table's current cell itself, so that the currentCellChanged
    // handler does not take it for the user's move.
    bool syncing = false;
    // Set from the start of a commit or cancel until the editor is closed, so that the FocusOut
    // this causes does not start another commit.
    bool committing = false;
    // The cell being edited; an editRow of 0 or more is what Editing tests, and both are -1
    // otherwise.
    int editRow = -1;
    int editCol = -1;
    bool editable = false;
    bool dblClickEdits = false;
    bool settingEditText = false;
    // One entry per column, kept so by SetCols; SetTextMatrix indexes both lists after checking
    // only the column count.
    std::vector<int> colAlignment;
    std::vector<int> fixedAlignment;
};

// Keys, mouse presses and the edit box's keys and focus, turned into the grid's events.
class GridEventFilter : public QObject {
public:
    explicit GridEventFilter(FlexGrid& grid) : grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt can still send events while the widget is being taken down; the grid's own events
        // must not be raised then.
        if (grid_.Destroying()) return false;
        auto& s = *grid_.s_;
        // The two in-cell editors (the text box and the drop-down list) commit and cancel alike.
        if (watched == s.combo || watched == s.editor) {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    grid_.CommitEdit();
                    return true;
                }
                if (key->key() == Qt::Key_Escape) {
                    grid_.CancelEdit();
                    return true;
                }
            } else if (event->type() == QEvent::FocusOut && grid_.Editing() && !s.committing &&
                       RaisesLostFocus(watched, static_cast<QFocusEvent*>(event)->reason())) {
                grid_.CommitEdit();
                if (LeavesGrid()) RaiseLostFocus();
            }
            return false;
        }
        // EditCell sets editRow before it moves the focus, so the table losing it to the editor
        // counts as editing and raises no LostFocus.
        if (watched == s.table && event->type() == QEvent::FocusOut && !grid_.Editing() &&
            RaisesLostFocus(s.table, static_cast<QFocusEvent*>(event)->reason()) && LeavesGrid()) {
            RaiseLostFocus();
            return false;
        }
        if (watched == s.table && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (grid_.KeyDown) {
                int keyCode = VbKeyCode(key->key());
                grid_.KeyDown(keyCode, VbShiftState(key->modifiers()));
                // The code is read back after the handler: 0 ends the key here, with no KeyPress,
                // no editor and no move of the current cell.
                if (keyCode == 0) return true;
            }
            int keyAscii = VbKeyAscii(*key);
            if (keyAscii != 0 && grid_.KeyPress) {
                grid_.KeyPress(keyAscii);
                if (keyAscii == 0) return true;
            }
            if (s.editable && !grid_.Editing()) {
                // F2 opens the editor on the cell's text; a typed character replaces it.
                if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
                    grid_.EditCell();
                    return true;
                }
                if (keyAscii >= 32 && keyAscii != 127 && !key->text().isEmpty()) {
                    grid_.EditCell();
                    // EditCell can refuse (a fixed cell, or BeforeEdit cancelling), hence the
                    // second look. The text goes in after the cell's own was loaded and
                    // settingEditText cleared, so the first typed character raises ChangeEdit.
                    if (grid_.Editing() && !s.comboOpen) {
                        s.editor->setText(key->text());
                        return true;
                    }
                }
            }
            return false;
        }
        if (watched == s.table && event->type() == QEvent::Resize) {
            grid_.UpdateFrozen();
            return false;
        }
        if (watched == s.table->viewport() || (s.frozen && watched == s.frozen->viewport())) {
            QTableView* view = watched == s.table->viewport() ? static_cast<QTableView*>(s.table) : s.frozen;
            // Border drags come before everything else a press does, so a press on a grip neither
            // moves the current cell nor changes mouseRow and mouseCol.
            if (Resizing(s, view, event)) return true;
        }
        if (watched == s.table->viewport() && event->type() == QEvent::MouseButtonPress) {
            QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            s.mouseRow = s.table->rowAt(p.y());
            s.mouseCol = s.table->columnAt(p.x());
            // The outline mark of a group row collapses or expands it.
            if (s.mouseCol == 0 && s.mouseRow >= 0 && grid_.IsGroupRow(s.mouseRow) &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // A left press anywhere in column 0 of the group row counts. Swallowing it keeps
                // the current cell where it was.
                grid_.ToggleGroup(s.mouseRow);
                return true;
            }
        }
        if (watched == s.table->viewport() && event->type() == QEvent::MouseButtonDblClick && s.editable &&
            s.dblClickEdits) {
            QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int row = s.table->rowAt(p.y()), col = s.table->columnAt(p.x());
            if (row == s.row && col == s.col && !grid_.Editing()) {
                // The event is swallowed here, so the table never emits cellDoubleClicked for it
                // and DblClick has to be raised by hand, before the editor opens.
                if (grid_.DblClick) grid_.DblClick();
                grid_.EditCell();
                return true;
            }
        }
        if (s.frozen && watched == s.frozen->viewport()) {
            // A click on the fixed rows: no current-cell change, but the grid's mouse events.
            if (event->type() == QEvent::MouseButtonPress) {
                QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
                s.mouseRow = s.frozen->rowAt(p.y());
                s.mouseCol = s.frozen->columnAt(p.x());
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease) {
                // The release that ends a border drag was taken by Resizing above, so resizing
                // from the fixed rows is no Click.
                if (grid_.Click) grid_.Click();
                return true;
            }
            if (event->type() == QEvent::MouseButtonDblClick) {
                if (grid_.DblClick) grid_.DblClick();
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int kGrip = 3;  // pixels either side of a border that grip it

    // The border drag and the MouseMove event; true when the event is the drag's own.
    bool Resizing(FlexGrid::State& s, QTableView* view, QEvent* event) {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            // A column border wins where both are in reach; a row is looked for only when no
            // column was found. allowResizing is tested bit by bit, so one mode can allow both.
            s.dragCol = (s.allowResizing & flexResizeColumns) ? BorderAt(view, p.x(), true) : -1;
            s.dragRow = s.dragCol < 0 && (s.allowResizing & flexResizeRows) ? BorderAt(view, p.y(), false) : -1;
            if (s.dragCol < 0 && s.dragRow < 0) return false;
            s.dragStart = p;
            s.dragStartSize = s.dragCol >= 0 ? s.table->columnWidth(s.dragCol) : s.table->rowHeight(s.dragRow);
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            const bool dragging = s.dragCol >= 0 || s.dragRow >= 0;
            s.dragCol = s.dragRow = -1;
            return dragging;
        }
        // A move: the dragged border follows the mouse, then the grid's event.
        if (s.dragCol >= 0) s.table->setColumnWidth(s.dragCol, std::max(s.dragStartSize + p.x() - s.dragStart.x(), 1));
        if (s.dragRow >= 0) {
            // The size is reckoned from the press and not from the last move, so skipped moves do
            // no harm: a row 20 high, pressed at y 100, is 32 high at y 112 and stops at 1 at y
            // 70.
            s.table->setRowHeight(s.dragRow, std::max(s.dragStartSize + p.y() - s.dragStart.y(), 1));
            grid_.UpdateFrozen();
        }
        if (grid_.MouseMove) {
            const Qt::MouseButtons buttons = e->buttons();
            int button = 0;
            if (buttons & Qt::LeftButton) button |= 1;
            if (buttons & Qt::RightButton) button |= 2;
            if (buttons & Qt::MiddleButton) button |= 4;
            // The frozen view and the table's viewport both lie inside the table, so mapTo gives
            // one coordinate system whichever of them the mouse is over.
            const QPoint inGrid = view->viewport()->mapTo(s.table, p);
            grid_.MouseMove(button, VbShiftState(e->modifiers()), PixelsToTwips(inGrid.x()), PixelsToTwips(inGrid.y()));
        }
        return s.dragCol >= 0 || s.dragRow >= 0;
    }

    // The column (or row) whose right (bottom) border lies within the grip of `at`, or -1.
    static int BorderAt(QTableView* view, int at, bool columns) {
        const int count = columns ? view->model()->columnCount() : view->model()->rowCount();
        for (int k = 0; k < count; ++k) {
            if (columns ? view->isColumnHidden(k) : view->isRowHidden(k)) continue;
            const int end = columns ? view->columnViewportPosition(k) + view->columnWidth(k)
                                    : view->rowViewportPosition(k) + view->rowHeight(k);
            // A border at 60 is gripped from 57 to 63. Where two borders are both in reach, the
            // first in order is taken.
            if (std::abs(at - end) <= kGrip) return k;
        }
        return -1;
    }

    // The focus went to a widget that is neither the grid nor its editor.
    bool LeavesGrid() const {
        QWidget* now = QApplication::focusWidget();
        auto& s = *grid_.s_;
        return now != s.table && now != s.editor;
    }
    void RaiseLostFocus() {
        if (grid_.LostFocus) grid_.LostFocus();
    }

    FlexGrid& grid_;
};

FlexGrid::FlexGrid(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "FlexGrid"), s_(std::make_unique<State>()) {
    auto* table = new QTableWidget;
    s_->table = table;
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setMinimumSectionSize(1);
    Attach(table, container);
    auto* filter = new GridEventFilter(*this);
    filter->setParent(table);
    table->installEventFilter(filter);
    table->viewport()->installEventFilter(filter);
    // Without tracking, moves would arrive only while a button is held, and MouseMove is raised
    // without one too.
    table->viewport()->setMouseTracking(true);
    auto* frozen = new QTableView(table);
    s_->frozen = frozen;
    // Both views show the same model, so texts and colours need no copying. Sizes and scroll
    // positions belong to each view and are carried over by the connections below and
    // UpdateFrozen.
    frozen->setModel(table->model());
    frozen->horizontalHeader()->hide();
    frozen->verticalHeader()->hide();
    frozen->horizontalHeader()->setMinimumSectionSize(1);
    frozen->verticalHeader()->setMinimumSectionSize(1);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen->setFrameStyle(QFrame::NoFrame);
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->setSelectionMode(QAbstractItemView::NoSelection);
    frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen->viewport()->installEventFilter(filter);
    frozen->viewport()->setMouseTracking(true);
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, frozen,
                     [frozen](int col, int, int size) { frozen->setColumnWidth(col, size); });
    QObject::connect(table->verticalHeader(), &QHeaderView::sectionResized, frozen,
                     [this](int, int, int) { UpdateFrozen(); });
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, frozen->horizontalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, frozen, [this] { UpdateFrozen(); });
    QObject::connect(table->model(), &QAbstractItemModel::rowsRemoved, frozen, [this] { UpdateFrozen(); });
    QObject::connect(table->model(), &QAbstractItemModel::columnsInserted, frozen, [this] { UpdateFrozen(); });
    // A child of the viewport, so the table's viewport positions serve as its geometry unchanged.
    s_->editor = new QLineEdit(table->viewport());
    s_->editor->hide();
    s_->editor->installEventFilter(filter);
    QObject::connect(s_->editor, &QLineEdit::textChanged, s_->editor, [this](const QString&) {
        // A handler that calls SetEditText changes the text again; the flag keeps that from
        // raising ChangeEdit inside itself.
        if (!Editing() || s_->settingEditText || !ChangeEdit) return;
        s_->settingEditText = true;
        ChangeEdit();
        s_->settingEditText = false;
    });

    s_->combo = new QComboBox(table->viewport());
    s_->combo->hide();
    s_->combo->installEventFilter(filter);
    // activated comes from the user's choice only, not from setCurrentIndex, so filling the list
    // in EditCell commits nothing.
    QObject::connect(s_->combo, &QComboBox::activated, s_->combo, [this](int) {
        if (Editing() && s_->comboOpen && !s_->committing) CommitEdit();
    });

    // State starts with cell 1, 1 as the current one, and 2 by 2 is the smallest grid that has it.
    SetRows(2);
    SetCols(2);
    QObject::connect(table, &QTableWidget::currentCellChanged, [this](int row, int col, int, int) {
        if (s_->syncing || row < 0 || col < 0) return;
        if (row < s_->fixedRows || col < s_->fixedCols) {
            // Fixed cells never become current by a click.
            s_->syncing = true;
            s_->table->setCurrentCell(s_->row, s_->col);
            s_->syncing = false;
            return;
        }
        MoveCurrent(row, col);
    });
    QObject::connect(table, &QTableWidget::cellClicked, [this](int, int) {
        if (Click) Click();
    });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, [this](int, int) {
        if (DblClick) DblClick();
    });
    auto scrolled = [this](int) {
        if (Editing()) PlaceEditor();
        if (Scroll) Scroll();
    };
    QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, scrolled);
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, scrolled);
}

// Done in the body, before s_ is freed, so that whatever the teardown triggers still finds it.
FlexGrid::~FlexGrid() { DestroyWidget(); }

int FlexGrid::Rows() const { return s_->table->rowCount(); }
int FlexGrid::Cols() const { return s_->table->columnCount(); }

// An edit in a row that goes is cancelled first. The forced move cannot be vetoed by
// BeforeRowColChange: with row 8 current, SetRows(5) ends on row 4. With no rows left the current
// row is 0 though there is none, so users of it need a range check.
void FlexGrid::SetRows(int rows) {
    rows = std::max(rows, 0);
    if (Editing() && s_->editRow >= rows) CancelEdit();
    const int before = s_->table->rowCount();
    s_->table->setRowCount(rows);
    StyleFixed();
    if (s_->row >= rows) MoveCurrent(std::max(rows - 1, 0), s_->col, true);
    if (rows < before) ApplyOutline();
}

void FlexGrid::SetCols(int cols) {
    cols = std::max(cols, 0);
    if (Editing() && s_->editCol >= cols) CancelEdit();
    s_->table->setColumnCount(cols);
    // resize keeps the settings of the remaining columns and gives new ones the defaults. Both
    // lists must match the column count, which is all SetTextMatrix checks before it indexes them.
    s_->colAlignment.resize(cols, flexAlignGeneral);
    s_->fixedAlignment.resize(cols, flexAlignLeftCenter);
    StyleFixed();
    if (s_->col >= cols) MoveCurrent(s_->row, std::max(cols - 1, 0), true);
}

int FlexGrid::FixedRows() const { return s_->fixedRows; }
// Limited to the rows there are. Only the styling follows: the current cell stays put even when it
// has become a fixed one, and EditCell then refuses it.
void FlexGrid::SetFixedRows(int rows) {
    s_->fixedRows = std::clamp(rows, 0, Rows());
    StyleFixed();
}
int FlexGrid::FixedCols() const { return s_->fixedCols; }
void FlexGrid::SetFixedCols(int cols) {
    s_->fixedCols = std::clamp(cols, 0, Cols());
    StyleFixed();
}

// Lays the frozen view out anew over the top of the viewport: it copies the heights of the fixed
// rows, hides the rest, copies the column widths and takes on the scroll position. It resizes only
// the frozen view, whose headers are not connected to anything here, so it does not call itself
// again.
void FlexGrid::UpdateFrozen() {
    QTableView* frozen = s_->frozen;
    QTableWidget* t = s_->table;
    if (!frozen || Destroying()) return;
    // SetRows does not lower fixedRows when the grid shrinks, so it can exceed the row count.
    int fixed = std::min(s_->fixedRows, t->rowCount());
    if (fixed == 0) {
        frozen->hide();
        return;
    }
    int height = 0;
    for (int r = 0; r < t->rowCount(); ++r) {
        frozen->setRowHidden(r, r >= fixed);
        if (r < fixed) {
            frozen->setRowHeight(r, t->rowHeight(r));
            height += t->rowHeight(r);
        }
    }
    for (int c = 0; c < t->columnCount(); ++c) frozen->setColumnWidth(c, t->columnWidth(c));
    QRect area = t->viewport()->geometry();
    // The viewport's geometry is in the table's coordinates, as the frozen view's must be. Two
    // fixed rows of 20 pixels give a height of 40, cut off at the viewport's.
    frozen->setGeometry(area.left(), area.top(), area.width(), std::min(height, area.height()));
    frozen->horizontalScrollBar()->setValue(t->horizontalScrollBar()->value());
    frozen->show();
    // Puts it above the viewport, and so also above the editor in it, which disappears under the
    // fixed rows when its cell scrolls there.
    frozen->raise();
}

// Brings the cells in line with the fixed rows and columns after either changes. Fixed cells get
// an item if they lack one, as their background needs somewhere to be stored; plain ones without
// an item are skipped.
void FlexGrid::StyleFixed() {
    UpdateFrozen();
    QTableWidget* t = s_->table;
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            bool fixed = r < s_->fixedRows || c < s_->fixedCols;
            QTableWidgetItem* item = t->item(r, c);
            if (!item && !fixed) continue;
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            if (fixed) {
                item->setFlags(Qt::ItemIsEnabled);
                // Only an absent background or one this style set is replaced, so a colour given
                // by SetCellBackColorAt survives here and when the cell stops being fixed.
                if (!item->data(Qt::BackgroundRole).isValid() || item->data(Qt::UserRole + 2).toBool()) {
                    item->setBackground(ToQColor(vbButtonFaceRgb));
                    item->setData(Qt::UserRole + 2, true);  // background from the fixed style
                }
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (item->data(Qt::UserRole + 2).toBool()) {
                    item->setData(Qt::BackgroundRole, QVariant());
                    item->setData(Qt::UserRole + 2, false);
                }
            }
        }
    }
}

std::string FlexGrid::TextMatrix(int row, int col) const {
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return {};
    QTableWidgetItem* item = s_->table->item(row, col);
    return item ? FromQ(item->text()) : std::string();
}

void FlexGrid::SetTextMatrix(int row, int col, const std::string& text) {
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    QTableWidgetItem* item = s_->table->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        // StyleFixed passes over plain cells without an item, so one created here has to get the
        // style of its place at once.
        bool fixed = row < s_->fixedRows || col < s_->fixedCols;
        item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (fixed) {
            item->setBackground(ToQColor(vbButtonFaceRgb));
            item->setData(Qt::UserRole + 2, true);
        }
        s_->table->setItem(row, col, item);
    }
    QString value = ToQ(text);
    item->setText(value);
    // Done at each new text because general alignment depends on it: "12" replaced by "n/a" moves
    // from right to left. A cell aligned by SetCellAlignment keeps its side.
    if (!item->data(kExplicitAlignmentRole).toBool()) {
        bool fixed = row < s_->fixedRows || col < s_->fixedCols;
        auto c = static_cast<std::size_t>(col);
        int alignment = fixed ? s_->fixedAlignment[c] : s_->colAlignment[c];
        item->setTextAlignment(ToQtAlignment(alignment, value));
    }
}

std::string FlexGrid::Text() const { return TextMatrix(s_->row, s_->col); }
void FlexGrid::SetText(const std::string& text) { SetTextMatrix(s_->row, s_->col, text); }

void FlexGrid::AddItem(const std::string& item, int row) {
    if (row < 0 || row > Rows()) row = Rows();
    s_->table->insertRow(row);
    // An insertion among the fixed rows pushes one of them down into the plain ones: with one
    // fixed row, a row added at 0 becomes fixed and the old one loses the style.
    StyleFixed();
    std::string::size_type start = 0;
    for (int c = 0; c < Cols(); ++c) {
        // Two tabs in a row give an empty cell, fields beyond the last column are dropped, and
        // columns without a field are not written.
        auto tab = item.find('\t', start);
        SetTextMatrix(row, c, item.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
}

void FlexGrid::RemoveItem(int row) {
    // Fixed rows cannot be removed, so no row crosses the fixed border here and StyleFixed is not
    // needed.
    if (row < s_->fixedRows || row >= Rows()) return;
    if (Editing() && s_->editRow == row) CancelEdit();
    s_->table->removeRow(row);
    if (s_->row >= Rows()) MoveCurrent(std::max(Rows() - 1, 0), s_->col, true);
    // The row may have been a collapsed group, and the rows it hid have to show again.
    ApplyOutline();
}

void FlexGrid::Clear() {
    for (int r = 0; r < Rows(); ++r) {
        for (int c = 0; c < Cols(); ++c) {
            // Only texts go: colours, fonts, alignment, outline and row data stay on the items,
            // and fixed cells are emptied as well.
            if (QTableWidgetItem* item = s_->table->item(r, c)) item->setText(QString());
        }
    }
}

int FlexGrid::Row() const { return s_->row; }
int FlexGrid::Col() const { return s_->col; }
// A row outside the grid is ignored. A fixed row is accepted, unlike on a click, but MoveCurrent
// then leaves the table's own current cell alone.
void FlexGrid::SetRow(int row) {
    if (row >= 0 && row < Rows()) MoveCurrent(row, s_->col);
}
void FlexGrid::SetCol(int col) {
    if (col >= 0 && col < Cols()) MoveCurrent(s_->row, col);
}

// The one place where the grid's current cell changes. BeforeRowColChange comes first and can stop
// an unforced move; LeaveCell still sees the old cell through Row and Col, RowColChange and
// EnterCell the new one. Moving to the same cell raises none of them but sets the selection end
// back to it.
void FlexGrid::MoveCurrent(int row, int col, bool forced) {
    bool changed = row != s_->row || col != s_->col;
    if (changed && BeforeRowColChange) {
        bool cancel = false;
        BeforeRowColChange(s_->row, s_->col, row, col, cancel);
        if (cancel && !forced) {
            // The table's own current cell goes back to the one kept.
            s_->syncing = true;
            if (s_->row >= s_->fixedRows && s_->col >= s_->fixedCols && s_->row < Rows() && s_->col < Cols()) {
                s_->table->setCurrentCell(s_->row, s_->col);
            }
            s_->syncing = false;
            return;
        }
    }
    if (changed && LeaveCell) LeaveCell();
    s_->row = row;
    s_->col = col;
    s_->rowSel = row;
    s_->colSel = col;
    s_->syncing = true;
    if (row >= s_->fixedRows && col >= s_->fixedCols && row < Rows() && col < Cols()) {
        s_->table->setCurrentCell(row, col);
    }
    s_->syncing = false;
    if (changed) {
        if (RowColChange) RowColChange();
        if (EnterCell) EnterCell();
    }
}

int FlexGrid::RowSel() const { return s_->rowSel; }
int FlexGrid::ColSel() const { return s_->colSel; }
// Selects the rectangle between the current cell and the selection end. Either can be the upper
// one, hence min and max: with cell 5, 2 current and column end 3, SetRowSel(2) selects rows 2 to
// 5 in columns 2 and 3.
void FlexGrid::SetRowSel(int row) {
    s_->rowSel = std::clamp(row, 0, std::max(Rows() - 1, 0));
    s_->table->clearSelection();
    s_->table->setRangeSelected(
        QTableWidgetSelectionRange(std::min(s_->row, s_->rowSel), std::min(s_->col, s_->colSel),
                                   std::max(s_->row, s_->rowSel), std::max(s_->col, s_->colSel)),
        true);
}
void FlexGrid::SetColSel(int col) {
    s_->colSel = std::clamp(col, 0, std::max(Cols() - 1, 0));
    SetRowSel(s_->rowSel);
}

int FlexGrid::ColWidth(int col) const { return PixelsToTwips(s_->table->columnWidth(col)); }
int FlexGrid::TextWidthTwips(const std::string& text) const {
    return PixelsToTwips(QFontMetrics(s_->table->font()).horizontalAdvance(QString::fromStdString(text)) + 8);
}
void FlexGrid::SetColWidth(int col, int twips) {
    // A negative col means every column. For col 2 the loop runs from 2 to below 3, and a col past
    // the end gives no pass at all. Width 0 is allowed, whereas SetRowHeight keeps rows at 1 pixel
    // or more.
    for (int c = col < 0 ? 0 : col; c < (col < 0 ? Cols() : std::min(col + 1, Cols())); ++c) {
        s_->table->setColumnWidth(c, std::max(TwipsToPixels(twips), 0));
    }
}
int FlexGrid::AllowUserResizing() const { return s_->allowResizing; }
void FlexGrid::SetAllowUserResizing(int mode) { s_->allowResizing = std::clamp(mode, 0, 3); }

int FlexGrid::RowHeight(int row) const { return PixelsToTwips(s_->table->rowHeight(row)); }
void FlexGrid::SetRowHeight(int row, int twips) {
    // For all rows the default changes as well, so that rows added later get the height.
    if (row < 0) s_->table->verticalHeader()->setDefaultSectionSize(std::max(TwipsToPixels(twips), 1));
    for (int r = row < 0 ? 0 : row; r < (row < 0 ? Rows() : std::min(row + 1, Rows())); ++r) {
        s_->table->setRowHeight(r, std::max(TwipsToPixels(twips), 1));
    }
}

int FlexGrid::ColAlignment(int col) const {
    return col >= 0 && col < Cols() ? s_->colAlignment[static_cast<std::size_t>(col)] : flexAlignGeneral;
}
void FlexGrid::SetColAlignment(int col, int alignment) {
    for (int c = col < 0 ? 0 : col; c < (col < 0 ? Cols() : std::min(col + 1, Cols())); ++c) {
        s_->colAlignment[static_cast<std::size_t>(c)] = alignment;
        // Only existing items are realigned, each by its own text; a cell without an item gets its
        // alignment when SetTextMatrix creates it.
        for (int r = s_->fixedRows; r < Rows(); ++r) {
            QTableWidgetItem* item = s_->table->item(r, c);
            if (item && !item->data(kExplicitAlignmentRole).toBool()) {
                item->setTextAlignment(ToQtAlignment(alignment, item->text()));
            }
        }
    }
}

int FlexGrid::FixedAlignment(int col) const {
    return col >= 0 && col < Cols() ? s_->fixedAlignment[static_cast<std::size_t>(col)] : flexAlignLeftCenter;
}
void FlexGrid::SetFixedAlignment(int col, int alignment) {
    for (int c = col < 0 ? 0 : col; c < (col < 0 ? Cols() : std::min(col + 1, Cols())); ++c) {
        s_->fixedAlignment[static_cast<std::size_t>(c)] = alignment;
        // All rows are visited, since a fixed column has fixed cells in each of them.
        for (int r = 0; r < Rows(); ++r) {
            bool fixed = r < s_->fixedRows || c < s_->fixedCols;
            QTableWidgetItem* item = s_->table->item(r, c);
            if (fixed && item && !item->data(kExplicitAlignmentRole).toBool()) {
                item->setTextAlignment(ToQtAlignment(alignment, item->text()));
            }
        }
    }
}

namespace {
// Creates the item that a format has to be stored on, and setItem hands it to the table. The
// result is null only outside the grid.
QTableWidgetItem* CurrentItem(QTableWidget* table, int row, int col) {
    if (row < 0 || col < 0 || row >= table->rowCount() || col >= table->columnCount()) return nullptr;
    QTableWidgetItem* item = table->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, col, item);
    }
    return item;
}
}  // namespace

int FlexGrid::CellAlignment() const {
    QTableWidgetItem* item = s_->table->item(s_->row, s_->col);
    // Without an item the column's setting is returned as it is, so it can be flexAlignGeneral;
    // with one it is the side that was worked out.
    return item ? FromQtAlignment(Qt::Alignment(item->textAlignment())) : ColAlignment(s_->col);
}
void FlexGrid::SetCellAlignment(int alignment) {
    if (QTableWidgetItem* item = CurrentItem(s_->table, s_->row, s_->col)) {
        item->setTextAlignment(ToQtAlignment(alignment, item->text()));
        // From now on new texts and column settings leave this cell alone. A general alignment is
        // settled by the present text and not worked out again.
        item->setData(kExplicitAlignmentRole, true);
    }
}
VbColor FlexGrid::CellBackColor() const { return CellBackColorAt(s_->row, s_->col); }
VbColor FlexGrid::CellBackColorAt(int row, int col) const {
    QTableWidgetItem* item = s_->table->item(row, col);
    if (item && item->data(Qt::BackgroundRole).isValid()) return FromQColor(item->background().color());
    return FromQColor(s_->table->palette().color(QPalette::Base));
}
void FlexGrid::SetCellBackColor(VbColor color) { SetCellBackColorAt(s_->row, s_->col, color); }
void FlexGrid::SetCellBackColorAt(int row, int col, VbColor color) {
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    QTableWidgetItem* item = CurrentItem(s_->table, row, col);
    if (!item) return;
    // Colour 0 is the grid's own colour of the cell again (the fixed cells' or the plain ones'),
    // as in the original control; any other value is the colour itself.
    if (color == 0) {
        const bool fixed = row < FixedRows() || col < FixedCols();
        if (fixed) {
            item->setBackground(ToQColor(vbButtonFaceRgb));
        } else {
            item->setData(Qt::BackgroundRole, QVariant());
        }
        item->setData(Qt::UserRole + 2, fixed);
        return;
    }
    item->setBackground(ToQColor(color));
    // Clearing the mark tells StyleFixed that this colour is the caller's and not its own.
    item->setData(Qt::UserRole + 2, false);
}
VbColor FlexGrid::CellForeColor() const {
    QTableWidgetItem* item = s_->table->item(s_->row, s_->col);
    if (item && item->data(Qt::ForegroundRole).isValid()) return FromQColor(item->foreground().color());
    return FromQColor(s_->table->palette().color(QPalette::Text));
}
void FlexGrid::SetCellForeColor(VbColor color) {
    if (QTableWidgetItem* item = CurrentItem(s_->table, s_->row, s_->col)) item->setForeground(ToQColor(color));
}
bool FlexGrid::CellFontBold() const {
    QTableWidgetItem* item = s_->table->item(s_->row, s_->col);
    return item && item->font().bold();
}
void FlexGrid::SetCellFontBold(bool bold) {
    if (QTableWidgetItem* item = CurrentItem(s_->table, s_->row, s_->col)) {
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
    }
}

namespace {
// The positions are relative to the viewport; adding its place gives coordinates in the grid, as
// CellLeft and CellTop report. They turn negative for a cell scrolled well off to the left or top.
QRect CellRect(QTableWidget* table, int row, int col) {
    QRect cell(table->columnViewportPosition(col), table->rowViewportPosition(row), table->columnWidth(col),
               table->rowHeight(row));
    return cell.translated(table->viewport()->pos());
}
}  // namespace

int FlexGrid::CellLeft() const { return PixelsToTwips(CellRect(s_->table, s_->row, s_->col).left()); }
int FlexGrid::CellTop() const { return PixelsToTwips(CellRect(s_->table, s_->row, s_->col).top()); }
int FlexGrid::CellWidth() const { return PixelsToTwips(s_->table->columnWidth(s_->col)); }
int FlexGrid::CellHeight() const { return PixelsToTwips(s_->table->rowHeight(s_->row)); }

// The table scrolls by whole rows; the rows that pass under the fixed rows are hidden by them.
int FlexGrid::TopRow() const { return s_->table->verticalScrollBar()->value() + s_->fixedRows; }
void FlexGrid::SetTopRow(int row) {
    if (row < s_->fixedRows || row >= Rows()) return;
    // Rows added since the last layout are not in the scroll range yet.
    if (row - s_->fixedRows > s_->table->verticalScrollBar()->maximum()) s_->table->doItemsLayout();
    // With one fixed row and no hidden ones, SetTopRow(5) scrolls to 4: row 4 then lies under the
    // fixed row and row 5 is the first one seen. The bar stops at its maximum, so a row near the
    // end may not get to the top.
    s_->table->verticalScrollBar()->setValue(row - s_->fixedRows);
}

bool FlexGrid::Redraw() const { return s_->redraw; }
void FlexGrid::SetRedraw(bool redraw) {
    s_->redraw = redraw;
    // Holds back painting of the frozen view and the editor too, as they are inside the table.
    s_->table->setUpdatesEnabled(redraw);
}

bool FlexGrid::WordWrap() const { return s_->table->wordWrap(); }
void FlexGrid::SetWordWrap(bool on) { s_->table->setWordWrap(on); }

namespace {
// Writes need an item in column 0, so it is created when missing; a grid without columns has
// nowhere to keep a row's values and gives null.
QTableWidgetItem* RowItem(QTableWidget* table, int row) {
    if (row < 0 || row >= table->rowCount() || table->columnCount() == 0) return nullptr;
    QTableWidgetItem* item = table->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, 0, item);
    }
    return item;
}
// Reading creates nothing. The invalid value converts to false and 0, so an untouched row is no
// group, has level 0, is not collapsed and has data 0.
QVariant RowValue(QTableWidget* table, int row, int role) {
    if (row < 0 || row >= table->rowCount()) return {};
    QTableWidgetItem* item = table->item(row, 0);
    return item ? item->data(role) : QVariant();
}
}  // namespace

bool FlexGrid::IsGroupRow(int row) const { return RowValue(s_->table, row, kGroupRole).toBool(); }
void FlexGrid::SetIsGroupRow(int row, bool group) {
    QTableWidgetItem* item = RowItem(s_->table, row);
    if (!item) return;
    item->setData(kGroupRole, group);
    ApplyOutline();
}
int FlexGrid::RowOutlineLevel(int row) const { return RowValue(s_->table, row, kLevelRole).toInt(); }
void FlexGrid::SetRowOutlineLevel(int row, int level) {
    QTableWidgetItem* item = RowItem(s_->table, row);
    if (!item) return;
    item->setData(kLevelRole, std::max(level, 0));
    ApplyOutline();
}
bool FlexGrid::IsCollapsed(int row) const { return RowValue(s_->table, row, kCollapsedRole).toBool(); }
void FlexGrid::SetCollapsed(int row, bool collapsed) {
    QTableWidgetItem* item = RowItem(s_->table, row);
    if (!item) return;
    // Stored on any row, but it takes effect only while the row is a group row.
    item->setData(kCollapsedRole, collapsed);
    ApplyOutline();
}
bool FlexGrid::IsRowHidden(int row) const { return row >= 0 && row < Rows() && s_->table->isRowHidden(row); }
std::int32_t FlexGrid::RowData(int row) const { return RowValue(s_->table, row, kRowDataRole).toInt(); }
void FlexGrid::SetRowData(int row, std::int32_t data) {
    if (QTableWidgetItem* item = RowItem(s_->table, row)) item->setData(kRowDataRole, data);
}

void FlexGrid::ToggleGroup(int row) { SetCollapsed(row, !IsCollapsed(row)); }

// Hides the rows under collapsed groups and puts each group row's mark into column 0.
void FlexGrid::ApplyOutline() {
    QTableWidget* t = s_->table;
    struct Open {
        int level;
        bool collapsed;
    };
    std::vector<Open> groups;
    for (int r = 0; r < t->rowCount(); ++r) {
        const bool group = IsGroupRow(r);
        const int level = RowOutlineLevel(r);
        while (!groups.empty() && groups.back().level >= level) groups.pop_back();
        bool hidden = false;
        // A collapsed group hides the row even through an expanded one between them: with a
        // collapsed group at level 0 and an expanded one at level 1 inside it, a row at level 2 is
        // hidden.
        for (const Open& g : groups) hidden = hidden || g.collapsed;
        // Fixed rows are never hidden. Comparing first saves work, as each change makes the header
        // report a resize and that runs UpdateFrozen over all rows.
        if (r >= s_->fixedRows && t->isRowHidden(r) != hidden) t->setRowHidden(r, hidden);
        if (QTableWidgetItem* item = t->item(r, 0)) {
            if (group) {
                item->setData(Qt::DecorationRole, OutlineMark(IsCollapsed(r)));
            } else if (item->data(Qt::DecorationRole).isValid()) {
                item->setData(Qt::DecorationRole, QVariant());
            }
        }
        // Added after the row's own test, so a collapsed group row is not hidden by itself, only
        // the rows that follow.
        if (group) groups.push_back({level, IsCollapsed(r)});
    }
    if (Editing() && t->isRowHidden(s_->editRow)) CancelEdit();
}

int FlexGrid::MouseRow() const { return s_->mouseRow; }
int FlexGrid::MouseCol() const { return s_->mouseCol; }

QWidget* FlexGrid::OpenEditor() const {
    // Goes by comboOpen, so it must be asked before that is reset; with nothing open it gives the
    // text box.
    return s_->comboOpen ? static_cast<QWidget*>(s_->combo) : static_cast<QWidget*>(s_->editor);
}

void FlexGrid::PlaceEditor() {
    QRect cell(s_->table->columnViewportPosition(s_->editCol), s_->table->rowViewportPosition(s_->editRow),
               s_->table->columnWidth(s_->editCol), s_->table->rowHeight(s_->editRow));
    OpenEditor()->setGeometry(cell);
}

void FlexGrid::EditCell() {
    if (s_->row < s_->fixedRows || s_->col < s_->fixedCols || s_->row >= Rows() || s_->col >= Cols()) return;
    if (Editing()) {
        if (s_->editRow == s_->row && s_->editCol == s_->col) return;
        // If the commit of the other cell is refused, that edit stays open and this one does not
        // start.
        if (!CommitEdit()) return;
    }
    // Copied because a BeforeEdit handler can move the current cell; it can also shrink the grid,
    // so the range is checked again after it.
    const int row = s_->row, col = s_->col;
    if (BeforeEdit) {
        bool cancel = false;
        BeforeEdit(row, col, cancel);
        if (cancel || row >= Rows() || col >= Cols()) return;
    }
    s_->editRow = row;
    s_->editCol = col;
    // Read after BeforeEdit, so that its handler can choose the list for this very cell with
    // SetComboList.
    const std::vector<QString> entries = SplitComboList(s_->comboList);
    s_->comboOpen = !entries.empty();
    PlaceEditor();
    s_->settingEditText = true;
    const QString text = ToQ(TextMatrix(row, col));
    if (s_->comboOpen) {
        s_->combo->clear();
        for (const QString& e : entries) s_->combo->addItem(e);
        // A text that matches no entry gives index -1, so the list opens with nothing chosen.
        s_->combo->setCurrentIndex(s_->combo->findText(text, Qt::MatchExactly));
        s_->settingEditText = false;
        s_->combo->show();
        s_->combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    s_->editor->setText(text);
    s_->settingEditText = false;
    if (s_->editSelectAll) {
        s_->editor->selectAll();
    } else {
        s_->editor->deselect();
        s_->editor->setCursorPosition(static_cast<int>(s_->editor->text().size()));
    }
    s_->editor->show();
    s_->editor->setFocus(Qt::OtherFocusReason);
}

bool FlexGrid::DblClickEdits() const { return s_->dblClickEdits; }
void FlexGrid::SetDblClickEdits(bool on) { s_->dblClickEdits = on; }
bool FlexGrid::Editable() const { return s_->editable; }
void FlexGrid::SetEditable(bool on) { s_->editable = on; }
bool FlexGrid::Editing() const { return s_->editRow >= 0; }
std::string FlexGrid::EditText() const { return FromQ(s_->comboOpen ? s_->combo->currentText() : s_->editor->text()); }
void FlexGrid::SetEditText(const std::string& text) {
    if (s_->comboOpen) {
        s_->combo->setCurrentIndex(s_->combo->findText(ToQ(text), Qt::MatchExactly));
        return;
    }
    // A changed text raises ChangeEdit while an edit is open, unless the call comes from that
    // handler.
    s_->editor->setText(ToQ(text));
}
QWidget* FlexGrid::EditWindow() const { return OpenEditor(); }
std::string FlexGrid::ComboList() const { return s_->comboList; }
void FlexGrid::SetComboList(const std::string& list) { s_->comboList = list; }
int FlexGrid::ComboIndex() const { return Editing() && s_->comboOpen ? s_->combo->currentIndex() : -1; }
bool FlexGrid::EditSelectAll() const { return s_->editSelectAll; }
void FlexGrid::SetEditSelectAll(bool on) { s_->editSelectAll = on; }

// Returns false when nothing is being edited, when a commit is already under way and when
// ValidateEdit refuses; in the last case the editor stays open with its text.
bool FlexGrid::CommitEdit() {
    if (!Editing() || s_->committing) return false;
    s_->committing = true;
    int row = s_->editRow, col = s_->editCol;
    bool cancel = false;
    // The handler may show a message box, whose focus change would commit again if committing were
    // not set.
    if (ValidateEdit) ValidateEdit(row, col, cancel);
    if (!Editing()) {
        // The handler ended the edit itself (it rebuilt the grid): its cells stand.
        s_->committing = false;
        return !cancel;
    }
    if (cancel) {
        s_->committing = false;
        return false;
    }
    // EditText reads the open editor, so the text is taken before comboOpen is reset. editRow is
    // cleared before hide(), so that the edit already counts as over when a focused editor loses
    // the focus by being hidden.
    SetTextMatrix(row, col, EditText());
    s_->editRow = s_->editCol = -1;
    OpenEditor()->hide();
    s_->comboOpen = false;
    s_->committing = false;
    // Comes last, with the editing flags down, so that the handler can start the next edit.
    if (AfterEdit) AfterEdit(row, col);
    return true;
}

void FlexGrid::CancelEdit() {
    if (!Editing()) return;
    // A cancel can come from within ValidateEdit, for example through SetRows, and the commit
    // around it still needs its guard; so the old value is put back at the end, not false.
    const bool wasCommitting = s_->committing;
    s_->committing = true;
    s_->editRow = s_->editCol = -1;
    QWidget* open = OpenEditor();
    // Asked before hide(), which takes the focus away. The table gets it only if the editor had
    // it, so a cancel from code does not pull the focus from another control.
    const bool hadFocus = open->hasFocus();
    open->hide();
    s_->comboOpen = false;
    if (hadFocus) s_->table->setFocus(Qt::OtherFocusReason);
    s_->committing = wasCommitting;
}

}  // namespace twr::forms
