#include "app/setting_entries.h"

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

std::int16_t ReadSpecialSetting(std::string& name, std::int32_t& value) {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(SpecialWorkFolder + SpecialSettingsFile, vb::OpenMode::Input, file, 0, vb::OpenAccess::Read);
        while (!vb::Eof(file)) {
            std::string items[kSpecialSettingItems];
            for (std::string& item : items) item = vb::InputItem(file);
            if (text::Trim(items[1]) == name) {
                const std::int32_t number = vb::CLng(std::string_view(text::Trim(items[0])));
                vb::Close(file);
                value = number;
                return -1;
            }
        }
        vb::Close(file);
        ShowMessage("0344", "", kStyleExclamation, 0);
        return 0;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        ReportRunTimeError(e);
        return 0;
    }
}

}  // namespace twr::app
