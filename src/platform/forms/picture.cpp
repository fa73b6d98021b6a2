// Picture handles over QImage.
#include "platform/forms/picture.h"

#include <QImage>
#include <cctype>
#include <filesystem>

#include "platform/forms/qt_convert.h"
#include "platform/vbrt/vb_error.h"

namespace twr::forms {

Picture Picture::FromImage(const QImage& image) {
    Picture picture;
    if (!image.isNull()) picture.image_ = std::make_shared<const QImage>(image);
    return picture;
}

const QImage& Picture::Image() const {
    static const QImage none;
    return image_ ? *image_ : none;
}

namespace {

// The file of the exact name; else the one file of its folder whose name differs in case only
// (the installation's pictures are named as the windows ask for them, but a case-sensitive file
// system does not forgive "ON.BMP" for "ON.bmp"). Empty when there is none, or more than one.
std::filesystem::path FindPictureFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(path.filename().string());
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::path found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) != wanted || !it->is_regular_file(ec)) continue;
        if (!found.empty()) return {};
        found = it->path();
    }
    return found;
}

}  // namespace

Picture LoadPicture(const std::string& path) {
    if (path.empty()) return {};
    const std::filesystem::path file = FindPictureFile(std::filesystem::path(path));
    if (file.empty()) throw vb::VbError(vb::VbErrFileNotFound);
    QImage image(ToQ(file.string()));
    if (image.isNull()) throw vb::VbError(481, "Invalid picture");
    return Picture::FromImage(image);
}

}  // namespace twr::forms
