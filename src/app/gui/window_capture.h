// Pictures of what a window shows: saved as a JPEG file or put on the clipboard, for the windows
// that offer "save as picture" and "copy". Coordinates and sizes are pixels of the window; the
// callers bring their window to the front and let it repaint first, since a covered window
// yields what covers it.
#pragma once
#include <string>

class QImage;

namespace twr::forms {
class Form;
class Picture;
}  // namespace twr::forms

namespace twr::app {

// The JPEG quality the pictures are written with (of 0 to 100): fine detail kept at about a
// fifth of the bitmap's size, as the program's pictures always were.
constexpr int kCaptureJpegQuality = 80;

// The rectangle at (left, top) of width x height pixels of the window's client area (client
// true) or of the whole window with its frame (client false). A rectangle reaching beyond the
// window shows nothing there.
forms::Picture CaptureWindowPicture(const forms::Form& window, bool client, int left, int top, int width, int height);
// The picture object that owns a captured image.
forms::Picture CreateBitmapPicture(const QImage& bitmap);
// CaptureWindowPicture of the client area.
forms::Picture CaptureClientArea(const forms::Form& window, int left, int top, int width, int height);

// Writes the client-area rectangle to fileName as a JPEG file of 24 bits per pixel. An existing
// file is replaced only once the new one is complete. A failure shows "0012" with the error
// number (in the Japanese setting also its description on a second line) and leaves an earlier
// file as it was.
void SaveCaptureJpeg(const forms::Form& window, int left, int top, int width, int height, const std::string& fileName);

// Puts the client-area rectangle on the clipboard as an image. Reports nothing itself: a
// failure goes to the caller.
void CaptureToClipboard(const forms::Form& window, int left, int top, int width, int height);

}  // namespace twr::app
