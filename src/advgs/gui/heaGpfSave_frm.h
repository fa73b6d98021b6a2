// The graph-file save dialog `heaGpfSave_frm`: shown by the wizard's File Save when its work
// folders hold result graphs, it asks for a folder beside the project file, writes GraphID.dat
// with a new identification there and copies the OffGS and OnGs work folders into it. It answers
// through the wizard's ResultSaveGpfFile (1 kept, 2 not kept, 7 failed), GpfFolderName and
// GpfFileID. Modal, one question per showing. GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::advgs {

class DivoDevUDE_frm;

// A new identification of a graph folder: a pseudo-random number in [0, 1) from a generator
// seeded from the clock, times today's day number (days since 30 December 1899), as the locale
// writes numbers.
std::string NewGraphFolderId();

class heaGpfSave_frm final : public forms::Form {
public:
    heaGpfSave_frm();
    ~heaGpfSave_frm() override;

    std::unique_ptr<forms::Frame> Frame1;
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::unique_ptr<forms::TextBox> TextFolderName;
    std::unique_ptr<forms::CommandButton> CommandOK, CommandCancel;

    void CommandOK_Click();
    void CommandCancel_Click();
    // The target folder ready (asked with "0438" when it exists), GraphID.dat written and the
    // work folders copied in.
    bool CopyGpfFile();
    bool CreateIDFile();

protected:
    void Form_Load() override;

private:
    std::string Target() const;
    DivoDevUDE_frm* wizard_ = nullptr;
    std::vector<std::string> texts_;
    std::string target_;
};

}  // namespace twr::advgs
