#include "tuning/gui/sim_level_picture.h"

#include <QImage>

#include "app/app_state.h"
#include "params/sim_files.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

std::string SimLevelPictureName(int level) {
    return "12m" + params::SimPictureSuffix + vb::Format(level, "00") + ".bmp";
}

void LoadSimLevelPicture() {
    params::SimResponseLevel = vb::CInt(vb::Val(params::SimResponseLevelText));
    forms::Form* window = forms::FindLoadedForm("msimu_frm");
    if (!window) return;
    auto* picture = dynamic_cast<forms::PictureBox*>(window->FindControl("Picture8"));
    if (!picture) return;
    picture->Cls();
    const QImage image(QString::fromStdString(app::DataFolder + SimLevelPictureName(params::SimResponseLevel)));
    if (image.isNull()) return;
    picture->PaintPicture(image, 0, 0, picture->ScaleWidth(), picture->ScaleHeight());
}

}  // namespace twr::tuning
