#include "tuning/gui/sim_level_picture.h"

#include <QImage>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "params/sim_files.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

std::string SimLevelPictureName(int level) {
    return "12m" + params::SimPictureSuffix + vb::Format(level, "00") + ".bmp";
}

void LoadSimLevelPicture() {
    params::SimResponseLevel = vb::CInt(vb::Val(params::SimResponseLevelText));
    const std::string path = app::DataFolder + SimLevelPictureName(params::SimResponseLevel);
    // The picture is loaded before it is shown: a missing or unreadable file is the caller's
    // run-time error (53 file not found, 481 invalid picture).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) vb::RaiseVbError(53);
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) vb::RaiseVbError(481);
    forms::Form* window = forms::FindLoadedForm("msimu_frm");
    if (!window) return;
    auto* picture = dynamic_cast<forms::PictureBox*>(window->FindControl("Picture8"));
    if (!picture) return;
    picture->Cls();
    picture->PaintPicture(image, 0, 0, picture->ScaleWidth(), picture->ScaleHeight());
}

}  // namespace twr::tuning
