// The project tree's events: a click opens the window of its node through the menu handlers, a
// station node makes its station current in a host start, and in host-start mode 1 a station's
// parameter node can be dragged onto another station's parameter node (the drop is the parameter
// copy of parameter_copy.cpp).
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/project_tree_pane.h"
#include "params/gui/paramet_frm.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/gui/station_selection.h"
#include "project/project_state.h"
#include "project/project_tree.h"

namespace twr::mainwin {

namespace {

// Menu columns of MenuIndexTable.
constexpr int kFile = 0, kSetup = 2, kMonitor = 3, kDiagnosis = 5, kParameters = 6, kData = 10;

constexpr char kTreeDragFormat[] = "application/x-twr-tree-node";

// The index of a station character in StationChars; one past the last entry when it has none.
std::size_t StationPositionOfChar(char c) {
    const std::size_t at = project::StationChars.find(c);
    return at == std::string::npos ? project::StationChars.size() : at;
}

// The station list of the host-start mode.
const std::vector<std::string>& StationList() {
    return app::HostStartMode == 2 ? app::BoardAxisList.axisNumbers : app::HostStationList;
}

// The tree control's events as the window's handlers see them.
class TreeEventFilter final : public QObject {
public:
    // The viewport is taken once: the tree is no tree any more while its base destructors run and
    // still hand their events to the filter.
    TreeEventFilter(mdimain_frm& window, QTreeWidget& tree)
        : QObject(&tree), window_(window), viewport_(tree.viewport()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool viewport = watched == viewport_;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (viewport) {
                auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                window_.tv_MouseDown(Button(e->button()), Shift(e->modifiers()), p.x(), p.y());
            }
            break;
        case QEvent::MouseMove:
            if (viewport) {
                auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                window_.tv_MouseMove(Buttons(e->buttons()), Shift(e->modifiers()), p.x(), p.y());
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (viewport) {
                auto* e = static_cast<QDragMoveEvent*>(event);
                if (!e->mimeData()->hasFormat(kTreeDragFormat)) return false;
                e->acceptProposedAction();
                const QPoint p = e->position().toPoint();
                window_.tv_DragOver(p.x(), p.y());
                return true;
            }
            break;
        case QEvent::Drop:
            if (viewport) {
                auto* e = static_cast<QDropEvent*>(event);
                if (!e->mimeData()->hasFormat(kTreeDragFormat)) return false;
                e->acceptProposedAction();
                const QPoint p = e->position().toPoint();
                window_.tv_DragDrop(p.x(), p.y());
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (!viewport) {
                auto* e = static_cast<QKeyEvent*>(event);
                window_.tv_KeyDown(e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z ? 'A' + (e->key() - Qt::Key_A) : 0,
                                   Shift(e->modifiers()));
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static int Button(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 4; }
    static int Buttons(Qt::MouseButtons b) {
        return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    }
    // The shift bits: 1 Shift, 2 Ctrl, 4 Alt, 8 the Windows key.
    static int Shift(Qt::KeyboardModifiers m) {
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0) |
               (m & Qt::MetaModifier ? 8 : 0);
    }
    mdimain_frm& window_;
    const QObject* viewport_;
};

}  // namespace

void mdimain_frm::ConnectTreeEvents() {
    auto* filter = new TreeEventFilter(*this, *tv_);
    tv_->installEventFilter(filter);
    tv_->viewport()->installEventFilter(filter);
    tv_->viewport()->setAcceptDrops(true);
    QObject::connect(tv_, &QTreeWidget::itemClicked,
                     [this](QTreeWidgetItem* item, int) { tv_NodeClick(ProjectTreePane::KeyOf(item)); });
}

// A guard of the host-start mode 1: refused with "0320" while a window of the set is loaded.
bool mdimain_frm::TreeWindowGuard(std::initializer_list<const char*> names) {
    if (app::HostStartMode != 1) return true;
    for (forms::Form* form : forms::LoadedForms()) {
        for (const char* name : names) {
            if (form->Name() == name) {
                app::ShowMessage("0320", "", app::kStyleExclamation, 0);
                return false;
            }
        }
    }
    return true;
}

// The parameter window on page p (tab p + 1), the tab selected as a click selects it.
void mdimain_frm::OpenParameterPage(int page) {
    if (!OpenFeatureWindow(kParameters, 0, "paramet_frm")) return;
    auto* window = dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    if (window && page >= 0 && page < window->TabStrip1->Tabs()) window->TabStrip1->SetTab(page);
}

void mdimain_frm::tv_NodeClick(const std::string& nodeKey) {
    try {
        const std::string k = text::Trim(nodeKey);
        const std::size_t n = k.size();
        const std::int16_t mode = app::HostStartMode;
        const bool host = mode == 1 || mode == 2;
        if (n == 0) return;

        if (host && n == 3 && k.compare(0, 2, "P2") == 0) {
            // A station node: the station becomes current unless an edit is pending.
            if (StationPositionOfChar(k[2]) >= project::StationChars.size()) return;
            if (params::CheckPendingEdit() == -1) return;
            project::SelectTreeStation(static_cast<std::int16_t>(StationPositionOfChar(k[2])));
            project::RefreshProjectTree(params::CurrentBlockValue, 0, "");
            return;
        }
        if (host && n == 3 && k.compare(0, 2, "P1") == 0) {
            switch (k[2]) {
            case '0': RunMenuFunction(kDiagnosis, 7); break;
            case '1': RunMenuFunction(kMonitor, 4); break;
            case '2':
                if (mode == 2)
                    RunMenuFunction(kSetup, 0);
                else if (TreeWindowGuard({"paramet_frm", "TunAuto_frm", "TunMnul_frm", "closedfc_frm", "closedre_frm"}))
                    RunMenuFunction(kParameters, 7);
                break;
            case '3': RunMenuFunction(kSetup, 0); break;
            default: break;
            }
            return;
        }
        if (n == 2) {
            if (host) return;
            if (project::ProjectOpen)
                RunMenuFunction(kFile, 4);
            else
                ProNewMake();
            return;
        }
        if (n < 3 || k.compare(0, 2, "P2") != 0) return;
        if (StationPositionOfChar(k[2]) >= project::StationChars.size()) return;
        // Nodes of a station: that station must be the current one.
        if (host && (n > 6 || (n == 4 && !TreePane().HasChildren(k)))) {
            const std::size_t i = StationPositionOfChar(k[2]);
            const auto& stations = StationList();
            const std::string entry = i < stations.size() ? stations[i] : std::string();
            if (entry != comm::CurrentStationKey) {
                app::ShowMessage("0301", "", app::kStyleExclamation, 0);
                return;
            }
        }
        if (n <= 6) {
            if (n != 4 || TreePane().HasChildren(k)) return;
            const bool type25 = app::AmplifierType == 25;
            switch (k[3]) {
            case '2':
                if (TreeWindowGuard({"paramet_frm", "ParaMlt_frm", "closedfc_frm", "closedre_frm"}))
                    RunMenuFunction(kParameters, 2);
                break;
            case '3': type25 ? RunMenuFunction(kData, 0) : RunMenuFunction(kParameters, 1); break;
            case '4': type25 ? RunMenuFunction(kData, 1) : RunMenuFunction(kParameters, 6); break;
            case '5': RunMenuFunction(kData, 0); break;
            default: break;
            }
            return;
        }
        // A group node: the characters from the sixth on.
        const std::string g = k.substr(5);
        if (g == "00") {
            RunMenuFunction(kSetup, 0);
            return;
        }
        int page = 0;
        if (g == "10") {
            page = 0;
        } else if (g.size() == 2 && g[0] == '1' && ((g[1] >= '1' && g[1] <= '9') || g[1] == 'A')) {
            const int h = g[1] == 'A' ? 10 : g[1] - '0';
            const std::string entry = text::Trim(project::CurrentParamBlock.BlockGroups[static_cast<std::size_t>(h)]);
            page = static_cast<int>(vb::Val("&H" + entry + "&")) + 1;
        } else if (g == "110") {
            page = app::ParamGroupCount + 1;
        } else {
            return;
        }
        // A page past the parameter window's tabs (the basic page, the groups, the block page).
        if (page < 0 || page > app::ParamGroupCount + 1) return;
        if (!TreeWindowGuard({"ParaMlt_frm", "TunAuto_frm", "TunMnul_frm", "closedfc_frm", "closedre_frm"})) return;
        OpenParameterPage(page);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void mdimain_frm::tv_KeyDown(int keyCode, int shift) {
    constexpr int kCtrl = 2, kWindows = 8;
    if (app::HostStartMode != 2 || keyCode != 'K' || (shift & kCtrl) == 0 || (shift & kWindows) == 0) return;
    std::int16_t previous = 0;
    try {
        SetMainMenuEnabled(7, -1, previous);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void mdimain_frm::tv_MouseDown(int button, int shift, int x, int y) {
    (void)button;
    (void)shift;
    if (app::HostStartMode != 1) return;
    const std::string key = TreePane().KeyAt(x, y);
    if (!key.empty()) TreePane().SetDropHighlight(key);
    if (!key.empty() && key.size() == 4 && key.back() == '1') {
        DragArmed = true;
        DragSourceNode = key;
    } else {
        DragArmed = false;
        DragSourceNode.clear();
    }
}

void mdimain_frm::tv_MouseMove(int button, int shift, int x, int y) {
    (void)shift;
    (void)x;
    (void)y;
    if (app::HostStartMode == 0 || !DragArmed || button != 1 || DragSourceNode.empty()) return;
    // The drag icon of the data folder; a picture that cannot be loaded leaves the default one.
    const QPixmap icon(forms::ToQ(app::DataFolder + "para.ico"));
    if (StartTreeDrag) {
        StartTreeDrag(icon);
        return;
    }
    auto* drag = new QDrag(tv_);
    auto* data = new QMimeData;
    data->setData(kTreeDragFormat, QByteArray::fromStdString(DragSourceNode));
    drag->setMimeData(data);
    if (!icon.isNull()) drag->setPixmap(icon);
    drag->exec(Qt::CopyAction);
}

void mdimain_frm::tv_DragOver(int x, int y) {
    if (app::HostStartMode == 0 || !DragArmed) return;
    TreePane().SetDropHighlight(TreePane().KeyAt(x, y));
}

}  // namespace twr::mainwin
