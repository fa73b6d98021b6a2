// Window messages between processes: 32-bit window handles registered by a process with a title
// and a window procedure, a per-user directory of those windows, FindWindow and enumeration over
// it, SendMessage (synchronous) and PostMessage over Unix-domain sockets, WM_COPYDATA with its
// record copied into the receiver, and subclassing (a procedure that sees a window's messages
// first and passes the rest on with CallWindowProc).
//
// The directory is a folder of mode 0700 owned by the user: $TWR_WINMSG_DIR when set, else
// "twr-winmsg" in $XDG_RUNTIME_DIR, else "/tmp/twr-winmsg-<uid>". A folder owned by another user
// or open to others is refused. Every connection's peer must run under this process's user id
// (the socket's peer credentials); any other connection is closed before anything is read.
//
// Everything runs on the calling thread. A process serves the messages sent to its windows when
// it calls ServePending (the program does so from its event loop, with ListenFd watched), and
// while it waits inside SendMessage, so two processes may send to each other within one call.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::winmsg {

using HWND = std::uint32_t;  // 0 = no window
using WPARAM = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;

// Published message numbers.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_USER = 0x0400;

// The record of WM_COPYDATA: lParam points at it for the time of the call.
struct COPYDATASTRUCT {
    DWORD dwData = 0;
    DWORD cbData = 0;
    const void* lpData = nullptr;
};

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Largest data block a WM_COPYDATA message may carry.
constexpr DWORD kMaxCopyData = 1u << 20;

// Registers a window of this process; 0 when the directory or the endpoint cannot be used. The
// process's endpoint ("p<pid>.sock" in the directory) is opened with its first window; opening it
// removes the endpoints of processes that have ended (never one of a live process), and the
// process removes its own endpoint and entries when it ends normally (a return from main, exit).
HWND CreateWindow(const std::string& title, WindowProc procedure);
// Removes a window of this process (its directory entry too).
void DestroyWindow(HWND window);
bool IsWindow(HWND window);
// Replaces the title (the directory entry too).
void SetWindowText(HWND window, const std::string& title);
// The title of any window of the directory; empty when unknown.
std::string GetWindowText(HWND window);
// The process that owns a window; 0 when unknown.
pid_t GetWindowProcessId(HWND window);
// Sets a window procedure of this process and returns the one it replaces.
WindowProc SetWindowProc(HWND window, WindowProc procedure);
LRESULT CallWindowProc(const WindowProc& procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The windows of the directory in creation order; entries of processes that ended are removed.
std::vector<HWND> ListWindows();
using WndEnumProc = BOOL (*)(HWND, LPARAM);
// Calls `procedure` for every window (parent 0: all) until it returns 0.
BOOL EnumChildWindows(HWND parent, WndEnumProc procedure, LPARAM parameter);
// The first window whose title equals `title`; 0 when none.
HWND FindWindow(const std::string& title);

// Sends a message and waits for its result, serving this process's own messages meanwhile.
// Returns false (result 0) when the window is unknown, its process ended or closed the
// connection, or the peer is not of this user.
bool SendMessageResult(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessageResult with a bound: false when no answer came within `timeoutMs` (measured on the
// clock of the named objects, twr::named::Clock); an answer that comes later is discarded.
bool SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
// Queues a message for the window's process and returns without waiting (no WM_COPYDATA); false
// when that process serves nothing and its queue is full.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Serves every message that has arrived; returns how many were dispatched.
int ServePending();
// Blocks up to `milliseconds` (-1: no limit) for a message, then serves what has arrived.
int WaitAndServe(int milliseconds);
// The listening socket of this process (-1 before the first window): watch it for reading and
// call ServePending.
int ListenFd();
// The process that sent the message being dispatched now; 0 outside a dispatch or for a message
// of this process.
pid_t CurrentSenderProcess();

// The directory folder; empty when it is refused. `error` says why.
std::string DirectoryFolder(std::string* error = nullptr);
// Whether a peer's credentials are accepted (the user id of this process).
bool PeerAccepted(uid_t peerUid);

// Ends every window of this process and closes the endpoint (tests, program end).
void ResetWindowMessages();

}  // namespace twr::winmsg
