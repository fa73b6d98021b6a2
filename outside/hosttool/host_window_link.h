// The host tool's side of the window-message link: its reply window (and, for generation 0, its
// launcher window "LNCH - " + code), the data blocks 500 to 505 of generations 1 and 2, commands
// sent to the program's main window, and a log of every result and every message received.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <istream>
#include <set>
#include <string>

#include "platform/winmsg/winmsg.h"

namespace twr::hosttool {

// The blocks a host of generation 1 or 2 sends: built from the files WriteHostFiles wrote and
// the description.
struct LinkBlocks {
    std::string system;  // 500: the shared system file's contents
    std::string image;   // 501: the parameter image, 32 blocks of 480 bytes
    std::string route;   // 502: the route data
    std::string id;      // 505: the host's id bytes
};
// Raises std::runtime_error when the files cannot be read.
LinkBlocks ReadLinkBlocks(const std::string& descriptionPath);

class HostLink {
public:
    HostLink(std::string toolCode, int generation, std::FILE* log);
    // Registers the reply window and, for generation 0, the launcher window.
    bool Open();
    // The first window of the program's process; 0 when none comes within `seconds` (while
    // waiting, this side's messages are served).
    winmsg::HWND WaitForWindowOf(pid_t program, double seconds);
    // Sends blocks 500 to 505 (those not in `skip`) to the program's window.
    bool SendBlocks(winmsg::HWND target, const LinkBlocks& blocks, const std::set<int>& skip = {});
    // Sends one command; logs "result CODE N" (or "failed CODE").
    bool Send(winmsg::HWND target, DWORD code, const std::string& data, winmsg::LRESULT* result = nullptr);
    // Sends the command until the program answers `value` (a state the host waits for), serving
    // this side's messages between tries, for at most `seconds`; logs only the last answer:
    // "result CODE N", or "gave up CODE N" when the time ran out. False when a send fails.
    bool SendUntil(winmsg::HWND target, DWORD code, winmsg::LRESULT value, double seconds);
    // Runs a script: "send CODE [TEXT]" (TEXT sent with a NUL after it), "until CODE VALUE
    // [SECONDS]" (SendUntil, thirty seconds unless given), "close", "sleep SECONDS", "reply"
    // (waits up to ten seconds for a message 510); "#" starts a comment. False when a line is
    // not understood or a send fails.
    bool RunScript(std::istream& script, winmsg::HWND target);
    // Serves this side's messages for `seconds`.
    void Serve(double seconds);
    // The parameter image as the host holds it: `image` as sent (generations 1 and 2) or the file
    // (generation 0). Each reply 510, and for generation 0 each launcher notice (the file read
    // back), logs the words the program changed: "image station S word K XXXX".
    void KeepImage(std::string image, std::string file);
    int RepliesReceived() const { return replies_; }
    int NoticesReceived() const { return notices_; }

private:
    // One command and its answer, not logged.
    bool Exchange(winmsg::HWND target, DWORD code, const std::string& data, winmsg::LRESULT& result);
    winmsg::LRESULT OnMessage(winmsg::HWND window, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam);

    std::string code_;
    int generation_;
    std::FILE* log_;
    winmsg::HWND replyWindow_ = 0;
    winmsg::HWND launcherWindow_ = 0;
    int replies_ = 0;
    int notices_ = 0;
    std::string image_;
    std::string imageFile_;
    void ShowChangedWords(const std::string& now);
};

}  // namespace twr::hosttool
