// The print page of the machine analyzer's result `prtmacana_frm`: a white page laid out like the
// analyzer window (identification, gain and phase graphs on the window's scales with the
// resonance and anti-resonance markers, their read-outs, the excitation settings and the
// comment) that is never shown. Each print loads a fresh page from the analyzer window, prints it
// as one page on the program's current printer and releases it. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class Label;
class PictureBox;
}  // namespace twr::forms

namespace twr::analyzer {

class prtmacana_frm final : public forms::Form {
public:
    static constexpr int kPageWidth = 10680;  // twips
    static constexpr int kPageHeight = 8500;

    prtmacana_frm();
    ~prtmacana_frm() override;

    // Identification: the names and values of the file and the amplifier; the notice line.
    std::array<std::unique_ptr<forms::Label>, 2> Label1, Label2;
    std::unique_ptr<forms::Label> Label11;
    // The graphs with their titles, scale captions (item 0 the top line), frequency labels and
    // the values per division beside their units.
    std::unique_ptr<forms::PictureBox> Picture1;  // gain
    std::unique_ptr<forms::PictureBox> Picture2;  // phase
    std::unique_ptr<forms::Label> Label17, Label20;
    std::array<std::unique_ptr<forms::Label>, 7> Label15, Label16;
    std::array<std::unique_ptr<forms::Label>, 6> Label3, Label4;
    std::unique_ptr<forms::Label> Label22, Label12;  // gain per division, its unit
    std::unique_ptr<forms::Label> Label23, Label13;  // phase per division, its unit
    // The marker read-outs: the column titles, the resonance row (heading Label10, frequency
    // Text4, Label7(1) its unit, Label7(2) the gain and Label7(3) the phase) and the
    // anti-resonance row (Label19, Text3, Label6(1..3)); Label6(4..7) the gain and phase units of
    // both rows. On paper the read-outs are labels.
    std::array<std::unique_ptr<forms::Label>, 3> Label5;
    std::unique_ptr<forms::Label> Label10, Label19, Text4, Text3;
    std::array<std::unique_ptr<forms::Label>, 8> Label6;  // items 1..7
    std::array<std::unique_ptr<forms::Label>, 4> Label7;  // items 1..3
    // The excitation settings: heading, names, values and units of torque and stroke limit.
    std::unique_ptr<forms::Label> Label24;
    std::array<std::unique_ptr<forms::Label>, 2> Label8, Text1, Label9;
    // The comment and its title.
    std::unique_ptr<forms::Label> Label34, Label27;

    std::vector<std::string> FormTexts;
    // The page's own scale numbers, read from the copied scale captions.
    std::int32_t GainZeroY = 0;
    std::int32_t GainPerDiv = 20;
    std::int32_t PhaseZeroY = 0;
    std::int32_t PhasePerDiv = 90;
    // The set-up stopped at a run-time error (reported with "0039"): the page is not printed.
    bool SetUpFailed = false;

    // The copies from the analyzer window and the two values per division.
    void Init();

protected:
    void Form_Load() override;

private:
    class GraphView;
    std::unique_ptr<GraphView> graphView_;
};

// File > Print of the analyzer window: the page printed when a result is there, only a beep
// otherwise. Printer failures are raised (VbError 482) after the page was released; without the
// analyzer window there is nothing to copy (VbError 91).
void PrintAnalyzerPage();
// Runs just before the page is rendered (tests look at the layout there).
std::function<void(prtmacana_frm&)>& BeforeAnalyzerPagePrint();

}  // namespace twr::analyzer
