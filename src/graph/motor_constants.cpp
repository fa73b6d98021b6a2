#include "graph/motor_constants.h"

#include "app/app_state.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::graph {

std::vector<std::string> ReadMotorConstantLines() {
    std::vector<std::string> lines;
    const int file = vb::FreeFile();
    vb::Open(app::DataFolder + kMotorConstantFileName, vb::OpenMode::Input, file);
    try {
        do {
            lines.push_back(vb::LineInput(file));
        } while (!vb::Eof(file));
    } catch (const vb::VbError&) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return lines;
}

}  // namespace twr::graph
