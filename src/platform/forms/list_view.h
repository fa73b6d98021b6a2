// A list view control: entries with a key, a text and an image from each of two image lists
// (small images for the list, large ones for the icon view), over QListWidget. Entries are
// numbered from 1 in list order. Mouse positions are in twips of the list's client area.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

namespace twr::forms {

// Mouse buttons of MouseDown (VB's values).
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;

// View styles.
constexpr int lvwIcon = 0;
constexpr int lvwSmallIcon = 1;
constexpr int lvwList = 2;

class ListView : public Control {
public:
    struct Entry {
        std::string key;
        std::string text;
        int largeIcon = 0;  // 1-based position in the large image list; 0 none
        int smallIcon = 0;  // 1-based position in the small image list; 0 none
    };

    ListView(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~ListView() override;

    // The image lists: picture files, image 1 first. A file that cannot be read gives an empty
    // image.
    void SetSmallImages(const std::vector<std::string>& files);
    void SetLargeImages(const std::vector<std::string>& files);
    int View() const { return view_; }
    void SetView(int view);

    void Clear();
    // Appends an entry; returns its position (from 1).
    int Add(const std::string& key, const std::string& text, int largeIcon, int smallIcon);
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry at position (from 1); raises run-time error 35600 outside the list.
    const Entry& Item(int position) const;
    // The position of the entry at a point of the client area (twips), 0 when there is none.
    int HitTest(int x, int y) const;
    // The centre of the entry's rectangle in twips of the client area (tests press there).
    bool ItemCenter(int position, int& x, int& y) const;

    // A mouse button pressed over the list (button, shift, x, y in twips); Click follows a
    // left-button release, DblClick a left-button double-click.
    std::function<void(int button, int shift, int x, int y)> MouseDown;
    std::function<void()> Click;
    std::function<void()> DblClick;

private:
    friend class ListViewMouseFilter;
    void ApplyIcon(int row);
    std::vector<Entry> entries_;
    std::vector<std::string> smallImages_;
    std::vector<std::string> largeImages_;
    int view_ = lvwList;
};

}  // namespace twr::forms
