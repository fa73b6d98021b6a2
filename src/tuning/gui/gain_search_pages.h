// The gain search's two explanation pages, from the Advanced menu to the gain map, and the notice
// window that lists the gains the map's verify found different. Each page records its name as the
// last gain-search window and keeps the main-menu items 2, 3 and 13 disabled while it is up;
// item 2 and item 3 are given back only when the window found them enabled. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class PictureBox;
}  // namespace twr::forms

namespace twr::tuning {

// What a gain-search window remembers of the main-menu items 2 and 3 it disabled.
class GainSearchMenuMemory {
public:
    // Disables items 2, 3 and 13; an item found enabled once stays remembered as enabled.
    void Take();
    // Enables items 2 and 3 where they were enabled (not for amplifier type 14), and item 13.
    void GiveBack();

private:
    std::int16_t item2_ = 0;
    std::int16_t item3_ = 0;
};

// The first page: what the gain search does, the warnings.
class gainsearchwiz1_frm final : public forms::Form {
public:
    gainsearchwiz1_frm();
    ~gainsearchwiz1_frm() override;

    std::array<std::unique_ptr<forms::Label>, 11> Label1;
    std::unique_ptr<forms::Label> Label3;
    std::unique_ptr<forms::CommandButton> Command1;  // Next
    std::unique_ptr<forms::PictureBox> Picture2;
    std::vector<std::string> texts;  // block "5601"

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool loadFailed_ = false;
    GainSearchMenuMemory menu_;
};

// The second page: the preparations, the in-position range dialog, Next to the gain map.
class gainsearchwiz2_frm final : public forms::Form {
public:
    gainsearchwiz2_frm();
    ~gainsearchwiz2_frm() override;

    std::array<std::unique_ptr<forms::Label>, 15> Label1;
    std::unique_ptr<forms::Label> Label2;
    std::unique_ptr<forms::CommandButton> Command2;  // Settings (in-position range)
    std::unique_ptr<forms::CommandButton> Command1;  // Next
    std::unique_ptr<forms::PictureBox> Picture2;
    std::vector<std::string> texts;  // block "5701"

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    GainSearchMenuMemory menu_;
};

// The notice window of the map's verify: six rows of item, map value, amplifier value.
class gainsearchmsg_frm final : public forms::Form {
public:
    gainsearchmsg_frm();
    ~gainsearchmsg_frm() override;

    std::unique_ptr<forms::Label> Label1, Label2;
    std::array<std::unique_ptr<forms::Label>, 2> Label3;   // column headings
    std::array<std::unique_ptr<forms::Label>, 18> Label4;  // the rows, three cells each
    std::unique_ptr<forms::CommandButton> Command1;        // OK
    std::vector<std::string> texts;                        // block "8201"

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    GainSearchMenuMemory menu_;
};

}  // namespace twr::tuning
