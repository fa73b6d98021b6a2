// The main window's tree pane as the project tree's build sees it: the tree control `tv`, its
// label and its picture list (the data folder's "treeNN.png", positions 1 to 11).
#pragma once
#include <map>
#include <string>

#include "project/project_tree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace twr::forms {
class Label;
}

namespace twr::mainwin {

class ProjectTreePane final : public project::ProjectTreeView {
public:
    ProjectTreePane(QTreeWidget& tree, forms::Label& label) : tree_(tree), label_(label) {}

    void Clear() override;
    void AddRoot(const std::string& key, const std::string& text, int image) override;
    void AddChild(const std::string& parentKey, const std::string& key, const std::string& text, int image) override;
    void SetExpanded(const std::string& key, bool expanded) override;
    int NodeCount() const override;
    std::string NodeKey(int position) const override;
    std::string NodeText(int position) const override;
    void SetNodeBackColor(int position, std::int32_t color) override;
    void SetLabelCaption(const std::string& caption) override;
    int LoadedWindowCount() const override;

    // The node of a key, nullptr when there is none.
    QTreeWidgetItem* Node(const std::string& key) const;
    // The node's picture position (0 none).
    int NodeImage(const std::string& key) const;
    // The key of a node (empty for none), of the node under a point of the tree's viewport, of
    // a node's parent; a node's text; whether it has child nodes.
    static std::string KeyOf(const QTreeWidgetItem* item);
    std::string KeyAt(int x, int y) const;
    std::string ParentKey(const std::string& key) const;
    std::string TextOf(const std::string& key) const;
    bool HasChildren(const std::string& key) const;
    // The drop highlight (empty for none), shown as the tree's current node.
    void SetDropHighlight(const std::string& key);
    const std::string& DropHighlight() const { return dropHighlight_; }

private:
    QTreeWidgetItem* At(int position) const;
    void Decorate(QTreeWidgetItem* item, const std::string& key, const std::string& text, int image);
    QTreeWidget& tree_;
    forms::Label& label_;
    std::map<std::string, QTreeWidgetItem*> nodes_;
    std::string dropHighlight_;
};

}  // namespace twr::mainwin
