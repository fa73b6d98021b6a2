// The system information window `sysinfo_frm`: what the connected amplifier reports about itself,
// read once per opening (model, software version, power-on time and count, motor type and ID,
// encoder resolution, option card). Four further rows (ROM name, printed board type, encoder
// version, serial number) stay hidden until the Ctrl+Win+K chord reads and shows them.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/wintypes.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class sysinfo_frm final : public forms::Form {
public:
    sysinfo_frm();
    ~sysinfo_frm() override;

    std::array<std::unique_ptr<forms::Label>, 17> Label1;  // captions; 16 the "h" of the hours
    std::array<std::unique_ptr<forms::Label>, 12> Label2;  // values; 8 to 11 the hidden rows
    std::unique_ptr<forms::CommandButton> Command1;        // Close
    std::vector<std::string> texts;                        // block "AF01", text 1 first
    std::vector<std::string> RawCommands;                  // block "AF": ROM name, serial number

    // The readers: true with the text, false when the read failed (the checker has told it).
    bool GetAmpInf(std::string& text);
    bool GetMotInf(std::string& type, std::string& id);
    bool GetOpCard(std::string& text);
    bool GetRomName(std::string& text);
    bool GetSerial(std::string& text);
    bool GetPBrdTyp(std::string& text);
    bool GetENCVer(std::string& text);
    void DspDmySysInfo();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void PlaceHourUnit();
    bool ReadRaw(int entry, LONG length, std::int16_t keepOnline, std::string& text);
    bool loadFailed_ = false;
    bool shown_ = false;       // the rows have been filled for this opening
    bool readOnline_ = false;  // and read from the amplifier
};

}  // namespace twr::monitor
