/*
 * Copies a rectangle of a window into a picture and hands it to a JPEG file or the clipboard. Both
 * ways go through CaptureClientArea and so share its size check. The file way turns a VbError into
 * a message, while the clipboard way lets it pass to the caller.
 */
#include "app/gui/window_capture.h"

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::app {

forms::Picture CaptureWindowPicture(const forms::Form& window, bool client, int left, int top, int width, int height) {
    QWidget* source = client ? window.Widget() : window.Window();
    // QWidget::grab takes a negative width or height as reaching to the widget's edge, so such
    // sizes are refused before the call.
    if (!source || width <= 0 || height <= 0) vb::RaiseVbError(vb::VbErrInvalidCall);
    return CreateBitmapPicture(source->grab(QRect(left, top, width, height)).toImage());
}

forms::Picture CreateBitmapPicture(const QImage& bitmap) { return forms::Picture::FromImage(bitmap); }

forms::Picture CaptureClientArea(const forms::Form& window, int left, int top, int width, int height) {
    return CaptureWindowPicture(window, true, left, top, width, height);
}

void SaveCaptureJpeg(const forms::Form& window, int left, int top, int width, int height, const std::string& fileName) {
    try {
        const forms::Picture picture = CaptureClientArea(window, left, top, width, height);
        const std::string bytes = forms::EncodeJpeg(picture.Image(), kCaptureJpegQuality);
        // An empty result counts as a failed encoding. It is raised before the file is touched and
        // ends in the same message as a failed write.
        if (bytes.empty()) vb::RaiseVbError(vb::VbErrInvalidPropertyValue);
        // Written beside the target and renamed over it once complete: a failure keeps the
        // user's earlier picture.
        vb::WriteFileReplacing(fileName, vb::OpenMode::Binary, 0, [&](int file) { vb::Put(file, bytes); });
    } catch (const vb::VbError& e) {
        std::string detail = std::to_string(e.number);
        if (LanguageCode == "JP") detail += "\r\n" + e.description;
        ShowMessage("0012", detail, kStyleExclamation, 0);
    }
}

void CaptureToClipboard(const forms::Form& window, int left, int top, int width, int height) {
    forms::CopyImageToClipboard(CaptureClientArea(window, left, top, width, height).Image());
}

}  // namespace twr::app
