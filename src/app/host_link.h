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

// Link state.
extern winmsg::HWND MainWindowHandle;          // stored when the hook is installed
extern winmsg::WindowProc PreviousWindowProc;  // the main window's procedure before the hook
extern std::int16_t HostHookInstalled;         // 1 while the hook is installed (once per run)
extern std::int32_t HostReplyValue;
extern std::int16_t HostReplyPending;       // 1 = the current command has a reply
extern std::int16_t ClosedByHost;           // 1 after a WM_CLOSE from the host
extern std::int16_t WindowsDisabledByHost;  // 1 between commands 7 and 8
// Windows open in host-start mode 1 that work on the amplifier (each raises it when it loads
// and lowers it when it unloads); the host's busy query reads it.
extern std::int32_t HostEditWindowCount;
extern std::int16_t TreeRebuildFlag;  // the project tree is to be rebuilt after a reload

// Data blocks of the newer host generations (HostSystemBlock, HostRouteBlock and HostParamImage
// are kept by their own readers).
extern std::int32_t HostParamImageSize;
extern winmsg::HWND HostReplyWindow;  // where reply 510 goes
extern std::string HostIdBlock;
extern std::int32_t HostIdBlockSize;
extern std::string HostIdText;  // the id bytes as decimal texts joined: 0, 7, 255 -> "07255"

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

// The windows of the user's directory with their titles, entry 0 an empty placeholder.
extern std::vector<std::pair<winmsg::HWND, std::string>> WindowTitleList;
// The first window whose title equals (mode 0) or contains (other modes) `title`; 0 when none.
winmsg::HWND FindWindowByTitle(const std::string& title, std::int32_t mode);
// The enumeration callback of FindWindowByTitle; always -1.
BOOL CollectWindowTitle(winmsg::HWND window, winmsg::LPARAM parameter);

// A host project's folder from a path text: "\" or "/" separators, a trailing one removed;
// sets HostProjectPath and HostProjectName.
void TakeHostProjectPath(const std::string& path);

void ResetHostLink();

}  // namespace twr::app
