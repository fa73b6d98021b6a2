// The window-message link with a host engineering tool (host-start mode 1): the main window's
// procedure is replaced by HostWindowProc, which runs the host's WM_COPYDATA commands (the data
// blocks of the newer host generations, the busy queries, opening a station's window, reload,
// disabling and enabling the windows, releasing the links) and answers through the message
// result; the program sends the changed parameter image back (510) and tells a generation-0
// host's launcher window when it ends. Also FindWindowByTitle over the user's windows.
//
// What the commands need of higher folders goes through the host-link section of app::Hooks()
// (app/hooks.h) and the main window through app::MainShell. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/winmsg/winmsg.h"

namespace twr::app {

// The link state of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (hostLinkState = {}).
struct HostLinkState {
    winmsg::HWND MainWindowHandle = 0;      // stored when the hook is installed
    winmsg::WindowProc PreviousWindowProc;  // the main window's procedure before the hook
    bool HostHookInstalled = false;         // while the hook is installed (once per run)
    std::int32_t HostReplyValue = 0;
    bool HostReplyPending = false;       // the current command has a reply
    bool ClosedByHost = false;           // after a WM_CLOSE from the host
    bool WindowsDisabledByHost = false;  // between commands 7 and 8
    // Windows open in host-start mode 1 that work on the amplifier (each raises it when it loads
    // and lowers it when it unloads); the host's busy query reads it.
    std::int32_t HostEditWindowCount = 0;
    bool TreeRebuildFlag = false;  // the project tree is to be rebuilt after a reload

    // Data blocks of the newer host generations (HostSystemBlock, HostRouteBlock and
    // HostParamImage are kept by their own readers).
    std::int32_t HostParamImageSize = 0;
    winmsg::HWND HostReplyWindow = 0;  // where reply 510 goes
    std::string HostIdBlock;
    std::int32_t HostIdBlockSize = 0;
    std::string HostIdText;  // the id bytes as decimal texts joined: 0, 7, 255 -> "07255"

    // The windows of the user's directory with their titles, entry 0 an empty placeholder.
    std::vector<std::pair<winmsg::HWND, std::string>> WindowTitleList;
};
extern HostLinkState hostLinkState;

// The record's members by their own names.
inline winmsg::HWND& MainWindowHandle = hostLinkState.MainWindowHandle;
inline winmsg::WindowProc& PreviousWindowProc = hostLinkState.PreviousWindowProc;
inline bool& HostHookInstalled = hostLinkState.HostHookInstalled;
inline std::int32_t& HostReplyValue = hostLinkState.HostReplyValue;
inline bool& HostReplyPending = hostLinkState.HostReplyPending;
inline bool& ClosedByHost = hostLinkState.ClosedByHost;
inline bool& WindowsDisabledByHost = hostLinkState.WindowsDisabledByHost;
inline std::int32_t& HostEditWindowCount = hostLinkState.HostEditWindowCount;
inline bool& TreeRebuildFlag = hostLinkState.TreeRebuildFlag;
inline std::int32_t& HostParamImageSize = hostLinkState.HostParamImageSize;
inline winmsg::HWND& HostReplyWindow = hostLinkState.HostReplyWindow;
inline std::string& HostIdBlock = hostLinkState.HostIdBlock;
inline std::int32_t& HostIdBlockSize = hostLinkState.HostIdBlockSize;
inline std::string& HostIdText = hostLinkState.HostIdText;
inline std::vector<std::pair<winmsg::HWND, std::string>>& WindowTitleList = hostLinkState.WindowTitleList;

// Largest block of commands 500, 502 and 505 that is taken.
constexpr std::uint32_t kMaxHostBlock = 64 * 1024;

// Replaces the main window's procedure by HostWindowProc and keeps the previous one.
void HookMainWindow(winmsg::HWND mainWindow);
// Puts the previous procedure back.
void UnhookMainWindow();
winmsg::LRESULT HostWindowProc(winmsg::HWND window, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam);
// Runs one host command.
void HandleHostCommand(const winmsg::COPYDATASTRUCT& record);
// Opens or brings forward the window of kind 1 (parameters), 2 (monitor), 3 (graph) or 4
// (tuning) for a station (0: the multi-axis windows).
void OpenHostStationWindow(std::int32_t kind, std::int32_t station);
// Sends the id block followed by the parameter image (510) to HostReplyWindow.
void SendHostReply();
// Sends the launcher notice (1, no data) to the first window titled "LNCH - " + HostToolCode.
void SendLauncherNotice();

// The first window whose title equals (mode 0) or contains (other modes) `title`; 0 when none.
winmsg::HWND FindWindowByTitle(const std::string& title, std::int32_t mode);
// The enumeration callback of FindWindowByTitle; always -1.
BOOL CollectWindowTitle(winmsg::HWND window, winmsg::LPARAM parameter);

// A host project's folder from a path text: "\" or "/" separators, a trailing one removed;
// sets HostProjectPath and HostProjectName.
void TakeHostProjectPath(const std::string& path);

// Puts the record back and forgets the window messages sent (tests start clean).
void ResetHostLink();

}  // namespace twr::app
