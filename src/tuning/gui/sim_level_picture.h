// The response-level picture of the machine simulation window.
#pragma once
#include <string>

namespace twr::tuning {

// The picture's file name for a level: "12m" + SimPictureSuffix + the level as two digits + ".bmp".
std::string SimLevelPictureName(int level);

// SimResponseLevelText as a number (SimResponseLevel), and the picture of that level from the
// data folder shown in Picture8 of the loaded simulation window msimu_frm. A missing or unreadable
// picture raises its run-time error (53, 481) to the caller; without the window nothing is shown.
void LoadSimLevelPicture();

}  // namespace twr::tuning
