// The input/output device setting window: the pin board of the amplifier (10 input and 10 output
// rows, three function columns on type 20) and, when one is configured, of the extension I/O unit
// (12 rows per side in two picture boxes). Each assignable pin shows its designation, read from
// the amplifier, and the names of the functions its assignment parameter selects, taken from the
// device-setting table, the amplifier or the initial values; pins whose assignment cannot be
// changed are grey. The rows behind the pins (io::DiDevDt ...) are what saving, writing and
// checking read.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/assignment_rules.h"
#include "io/device_tables.h"
#include "platform/forms/form.h"
#include "platform/wintypes.h"

namespace twr::forms {
class CommandButton;
class Label;
class PictureBox;
class ShapeControl;
}  // namespace twr::forms

namespace twr::io {

class DidoDevSet_frm final : public forms::Form {
public:
    DidoDevSet_frm();
    ~DidoDevSet_frm() override;

    static constexpr int kAmplifierRows = 10;
    static constexpr int kUnitRows = 12;
    template <int N>
    using Labels = std::array<std::unique_ptr<forms::Label>, N>;

    Labels<kAmplifierRows> Label8, Label9, Label10, Label11;    // amplifier inputs: pin, columns 1-3
    Labels<kAmplifierRows> Label12, Label13, Label14, Label15;  // amplifier outputs
    std::unique_ptr<forms::PictureBox> Picture1, Picture2;      // the unit's inputs and outputs
    Labels<kUnitRows> Label20, Label21;                         // unit inputs: pin, function
    Labels<kUnitRows> Label30, Label31;                         // unit outputs
    Labels<4> Label3, Label4;                                   // group headings
    Labels<2> Label5, Label6, Label7;                           // function column headings
    Labels<2> Label2;
    Labels<3> Label18;
    // The frames around the input, output and bottom groups (drawn under the labels).
    std::array<std::unique_ptr<forms::ShapeControl>, 3> Label17;
    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::Label> Label16;  // the device file shown
    std::array<std::unique_ptr<forms::CommandButton>, 4> Command1;

    // Counts of the pins whose function the model fixes (they have no row).
    std::int16_t areacnt1 = 0, areacnt2 = 0, areacnt1_UNT = 0, areacnt2_UNT = 0;
    LONG DiNum = 0, DoNum = 0, DiNum_UNT = 0, DoNum_UNT = 0, DiRow_UNT = 0, DoRow_UNT = 0;
    bool LoadErr = false;
    bool ActDone = false;
    std::int32_t UntType = 0;
    std::vector<DeviceRow> DiDevLst, DoDevLst;
    std::vector<std::string> DiFnc1, DiFnc2, DiFnc3, DoFnc, DiFnc_UNT, DoFnc_UNT;
    std::vector<std::string> FrmMsg;
    std::int32_t DrgBkCol = 0xFFFFFF;
    std::string DrgCap;

    bool DiDoReadTs(LONG dioSig, LONG dioNum, const std::string& lblNm, LONG unit);
    bool SetFuncName();
    bool SetFuncNameUnt();
    void SetDspImg(std::int32_t unit, std::int32_t dioSig, int index);
    void SetLblCol(std::int32_t unit, std::int16_t stat, std::int32_t dioSig, const std::string& devLblNm, int index);
    bool ChkSetData() const;
    void DspDmyDioDev();
    void DspDmyDioDevbtn();

    // Editing: a click frees a pin, a function dropped from the device list assigns it, the
    // drag over a label previews it. pinLblNm and devLblNm name the pin-name and the function
    // label arrays of the pin group (dioSig 1 inputs, 2 outputs); source is the dragged label of
    // the list ("Label1" an input function, any other an output function), its index the row of
    // the device table.
    void SetFree(std::int32_t dioSig, const std::string& pinLblNm, const std::string& devLblNm, int index);
    void DtDragDrop(std::int32_t dioSig, const std::string& pinLblNm, const std::string& devLblNm, int index,
                    forms::Control& source);
    void DrgOvrMe(forms::Control& source, forms::Label& lblName, std::int16_t stt);
    // The buttons: 0 read the amplifier, 1 write everything, 2 compare, 3 show the initial
    // assignment (also offline).
    void Command1_Click(int index);
    // The Load and then the Activate handler run again on the window as it is (after a device
    // file was loaded into the device-setting table): every member is reset and the board built
    // again from the table.
    void Reload();
    // Prints the board as one page with the moment of printing; a failed print raises VbError 482.
    void DioDevPrint();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_DragOver(forms::Control& source, int x, int y, int state) override;

private:
    bool FirstActivation();
    void FitHeight();
    void CloseAfterFailure();
    forms::Label& At(const std::string& array, int index) const;
    std::vector<std::string>& Codes(CodeArray array);
    void TakeFocus();
    bool RunButton(int index);
    bool closingAfterFailure_ = false;
};

}  // namespace twr::io
