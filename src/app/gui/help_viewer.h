// The help viewer of the program: each help file (an HTML file of the data folder whose topics are
// anchors named by their context numbers, <a name="2001">) is shown in one top-level window with
// a text browser, scrolled to the topic asked for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/help_topics.h"

class QWidget;

namespace twr::app {

class QtHelpViewer final : public HelpViewer {
public:
    QtHelpViewer();
    ~QtHelpViewer() override;
    QtHelpViewer(const QtHelpViewer&) = delete;
    QtHelpViewer& operator=(const QtHelpViewer&) = delete;

    bool ShowTopic(const std::string& path, std::int32_t topic) override;
    void CloseAll(const std::string& path) override;

    // The open window of a help file, or nullptr (for tests).
    QWidget* WindowOf(const std::string& path) const;

private:
    struct Windows;
    std::unique_ptr<Windows> windows;
};

}  // namespace twr::app
