/*
 * Keeps a tree control and a key index in step, so that the project tree can be built and queried
 * by node key. AddRoot and AddChild check the key, create the item and pass it to Decorate, which
 * stores key and picture number on the item and enters it in nodes_. Lookups by key go through
 * Node and treat an unknown key as no node; lookups by position walk the tree itself. The items
 * belong to the tree, so nodes_ holds pointers that are valid only until Clear.
 */
#include "mainwin/project_tree_pane.h"

#include <QBrush>
#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "app/app_state.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"

namespace twr::mainwin {

namespace {
// Two data roles on column 0 carry the key and the picture number, so an item alone is enough to
// get back to its key.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Picture 3 is read from "tree03.png" in the data folder; a number outside 1 to kTreeImageCount
// gives an empty icon.
QIcon TreeImage(int image) {
    if (image < 1 || image > project::kTreeImageCount) return {};
    char name[16];
    std::snprintf(name, sizeof name, "tree%02d.png", image);
    return QIcon(QPixmap(forms::ToQ(app::DataFolder + name)));
}
}  // namespace

void ProjectTreePane::Clear() {
    // Clearing the tree deletes its items, so the index and the highlight key must go with it;
    // otherwise Node would hand out pointers to deleted items.
    tree_.clear();
    nodes_.clear();
    dropHighlight_.clear();
}

void ProjectTreePane::Decorate(QTreeWidgetItem* item, const std::string& key, const std::string& text, int image) {
    item->setText(0, forms::ToQ(text));
    item->setData(0, kKeyRole, forms::ToQ(key));
    item->setData(0, kImageRole, image);
    item->setIcon(0, TreeImage(image));
    nodes_[key] = item;
}

void ProjectTreePane::AddRoot(const std::string& key, const std::string& text, int image) {
    // A key the tree already holds is refused, as the tree control refuses it.
    if (nodes_.count(key)) vb::RaiseVbError(35602);
    auto* item = new QTreeWidgetItem(&tree_);
    Decorate(item, key, text, image);
}

void ProjectTreePane::AddChild(const std::string& parentKey, const std::string& key, const std::string& text,
                               int image) {
    // The parent is looked up before the item is created, so a refused key leaves tree and index
    // unchanged.
    QTreeWidgetItem* parent = Node(parentKey);
    if (!parent) vb::RaiseVbError(35601);  // element not found
    if (nodes_.count(key)) vb::RaiseVbError(35602);
    auto* item = new QTreeWidgetItem(parent);
    Decorate(item, key, text, image);
}

void ProjectTreePane::SetExpanded(const std::string& key, bool expanded) {
    if (QTreeWidgetItem* item = Node(key)) item->setExpanded(expanded);
}

int ProjectTreePane::NodeCount() const { return static_cast<int>(nodes_.size()); }

// Counts items in the iterator's order, a parent before its children, from 0. Each call starts at
// the top, so its cost grows with the position; a position outside the tree gives nullptr.
QTreeWidgetItem* ProjectTreePane::At(int position) const {
    int at = 0;
    for (QTreeWidgetItemIterator it(&tree_); *it; ++it, ++at) {
        if (at == position) return *it;
    }
    return nullptr;
}

std::string ProjectTreePane::NodeKey(int position) const {
    QTreeWidgetItem* item = At(position);
    return item ? forms::FromQ(item->data(0, kKeyRole).toString()) : std::string();
}

std::string ProjectTreePane::NodeText(int position) const {
    QTreeWidgetItem* item = At(position);
    return item ? forms::FromQ(item->text(0)) : std::string();
}

void ProjectTreePane::SetNodeBackColor(int position, std::int32_t color) {
    if (QTreeWidgetItem* item = At(position)) item->setBackground(0, QBrush(forms::ToQColor(color)));
}

void ProjectTreePane::SetLabelCaption(const std::string& caption) { label_.SetCaption(caption); }

int ProjectTreePane::LoadedWindowCount() const { return static_cast<int>(forms::LoadedForms().size()); }

QTreeWidgetItem* ProjectTreePane::Node(const std::string& key) const {
    const auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : it->second;
}

int ProjectTreePane::NodeImage(const std::string& key) const {
    QTreeWidgetItem* item = Node(key);
    return item ? item->data(0, kImageRole).toInt() : 0;
}

std::string ProjectTreePane::KeyOf(const QTreeWidgetItem* item) {
    return item ? forms::FromQ(item->data(0, kKeyRole).toString()) : std::string();
}

std::string ProjectTreePane::KeyAt(int x, int y) const { return KeyOf(tree_.itemAt(x, y)); }

// Empty for an unknown key and also for a root node, which has no parent item.
std::string ProjectTreePane::ParentKey(const std::string& key) const {
    QTreeWidgetItem* item = Node(key);
    return item ? KeyOf(item->parent()) : std::string();
}

std::string ProjectTreePane::TextOf(const std::string& key) const {
    QTreeWidgetItem* item = Node(key);
    return item ? forms::FromQ(item->text(0)) : std::string();
}

bool ProjectTreePane::HasChildren(const std::string& key) const {
    QTreeWidgetItem* item = Node(key);
    return item && item->childCount() > 0;
}

// An empty or unknown key removes the highlight: dropHighlight_ becomes empty and the tree has no
// current item.
void ProjectTreePane::SetDropHighlight(const std::string& key) {
    QTreeWidgetItem* item = Node(key);
    dropHighlight_ = item ? key : std::string();
    if (item)
        tree_.setCurrentItem(item);
    else
        tree_.setCurrentItem(nullptr);
}

}  // namespace twr::mainwin
