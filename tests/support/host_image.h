// A host project's parameter image for tests that start in host-start mode 1 without caring
// about its words: 32 empty station blocks, both as HostParamImage and as the file of the host
// tool's folder (WorkFolder + HostToolCode), since the image is never created by the program.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shared_param_file.h"

namespace twr::test {

inline void PutHostImage() {
    app::HostParamImage.assign(32 * 480, '\0');
    const std::filesystem::path file = app::SharedParameterFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << app::HostParamImage;
}

}  // namespace twr::test
