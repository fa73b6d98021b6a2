// A picture handle (VB's Picture object): a shared, immutable image that windows show on buttons
// and picture controls. Copies share the image; a default handle holds no picture. The header
// carries no Qt type, so Qt-free libraries can keep pictures in their models.
#pragma once
#include <memory>
#include <string>

class QImage;

namespace twr::forms {

class Picture {
public:
    Picture() = default;
    // A picture of a copy of the image (a null image gives no picture).
    static Picture FromImage(const QImage& image);

    bool IsNull() const { return image_ == nullptr; }
    // The image; a null image when the handle holds no picture.
    const QImage& Image() const;
    // Two handles are equal when they hold the same picture (or both none).
    bool operator==(const Picture& other) const { return image_ == other.image_; }

private:
    std::shared_ptr<const QImage> image_;
};

// Loads a picture file (bitmap, JPEG, PNG, GIF, icon). Without a file of the exact name, the one
// file of the folder whose name differs only in case is taken. A missing file raises run-time error 53;
// a file that is not a picture raises 481 ("Invalid picture"). An empty path gives no picture.
Picture LoadPicture(const std::string& path);

}  // namespace twr::forms
