// Picture handles over QImage.
#include "platform/forms/picture.h"

#include <QImage>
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

Picture LoadPicture(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        throw vb::VbError(vb::VbErrFileNotFound);
    QImage image(ToQ(path));
    if (image.isNull()) throw vb::VbError(481, "Invalid picture");
    return Picture::FromImage(image);
}

}  // namespace twr::forms
