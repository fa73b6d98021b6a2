#include "app/host_link.h"

#include <exception>

#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/text/code_page.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_string.h"

namespace twr::app {

HostLinkState hostLinkState;

namespace {

// A command the host sent that cannot be carried out ("0315").
struct CommandFailed {};

constexpr std::uint32_t kTextLimit = 255;                             // commands 3, 6 and 504
constexpr std::uint32_t kImageLimit = 32 * kSharedStationBlockBytes;  // command 501

void Reply(std::int32_t value) {
    HostReplyValue = value;
    HostReplyPending = true;
}

#define TWR_LINK_HOOK(member, ...) CallHook(Hooks().member, "app::Hooks()." #member __VA_OPT__(, ) __VA_ARGS__)

// A text of the host: at most 255 bytes and a NUL inside; the text before the first NUL.
std::string HostText(const winmsg::COPYDATASTRUCT& r, const std::string& data) {
    if (r.cbData == 0 || r.cbData > kTextLimit) throw CommandFailed{};
    const std::size_t nul = data.find('\0');
    if (nul == std::string::npos) throw CommandFailed{};
    return text::FromCodePage(data.substr(0, nul));
}

// A data block of at most `limit` bytes.
const std::string& Block(const winmsg::COPYDATASTRUCT& r, const std::string& data, std::uint32_t limit) {
    if (r.cbData == 0 || r.cbData > limit) throw CommandFailed{};
    return data;
}

void CountBlock(std::int32_t code) {
    ++HostDataBlockCount;
    HostDataBlocksReceived.insert(code);
}

// The station key of commands 101 to 104: one character when two bytes came, else the first two.
std::string StationKey(const winmsg::COPYDATASTRUCT& r, const std::string& data) {
    if (r.cbData < 2 || r.cbData > kTextLimit) throw CommandFailed{};
    std::string key = r.cbData == 2 ? data.substr(0, 1) : data.substr(0, 2);
    key = key.substr(0, key.find('\0'));
    if (key.empty()) throw CommandFailed{};
    for (char c : key) {
        if (c < '0' || c > '9') throw CommandFailed{};
    }
    return key;
}

void RebuildCaption() { TWR_LINK_HOOK(buildProjectCaption); }

void RunCommand(std::int32_t code, const winmsg::COPYDATASTRUCT& r, const std::string& data) {
    switch (code) {
    case 1: {
        for (const std::string& station : HostStationList) {
            if (station.empty()) continue;
            if (!TWR_LINK_HOOK(saveStationParams, false, station)) return;
        }
        ParamsEdited = false;
        break;
    }
    case 3:
        TakeHostProjectPath(HostText(r, data));
        TWR_LINK_HOOK(setHostProjectName);
        break;
    case 4: {
        const bool linkUp = TWR_LINK_HOOK(deviceLinkUp, false);
        Reply(linkUp || HostTransferBusy ? 1 : 0);
        break;
    }
    case 5: Reply(HostEditWindowCount != 0 || MessageBoxShown != 0 ? 1 : 0); break;
    case 6: {
        std::string path;
        if (HostToolKind == 0) path = HostText(r, data);
        SkipStationConfirm = true;
        if (HostToolKind == 0) TakeHostProjectPath(path);
        ReloadMainWindow = -1;
        TWR_LINK_HOOK(closeAllConnections);
        RestartFlag = 1;
        Main();
        if (TreeRebuildFlag) {
            RebuildCaption();
            TreeRebuildFlag = false;
        }
        break;
    }
    case 7:
        if (!WindowsDisabledByHost) {
            WindowsDisabledByHost = true;
            TWR_LINK_HOOK(disableAllWindows);
        }
        break;
    case 8:
        WindowsDisabledByHost = false;
        TWR_LINK_HOOK(enableAllWindows);
        if (Shell() && Shell()->ActiveChildName() == "ParaMlt_frm") TWR_LINK_HOOK(focusMultiAxisGrid);
        break;
    case 101:
    case 102:
    case 103:
    case 104: {
        const std::string key = StationKey(r, data);
        SkipStationConfirm = true;
        HostStationIndex = -1;
        for (std::size_t i = 0; i < HostStationList.size(); ++i) {
            if (!HostStationList[i].empty() && HostStationList[i] == key) {
                HostStationIndex = static_cast<std::int16_t>(i);
                break;
            }
        }
        OpenHostStationWindow(code - 100, std::stoi(key));
        break;
    }
    case 120:
        TWR_LINK_HOOK(closeAllConnections);
        TWR_LINK_HOOK(releaseLinkObjects);
        break;
    case 500:
        HostSystemBlock = Block(r, data, kMaxHostBlock);
        CountBlock(code);
        Reply(1);
        break;
    case 501:
        HostParamImage = Block(r, data, kImageLimit);
        HostParamImageSize = static_cast<std::int32_t>(r.cbData);
        CountBlock(code);
        break;
    case 502:
        HostRouteBlock = Block(r, data, kMaxHostBlock);
        CountBlock(code);
        break;
    case 503: {
        if (r.cbData < 4 || r.cbData > kTextLimit) throw CommandFailed{};
        const auto* b = reinterpret_cast<const unsigned char*>(data.data());
        const winmsg::HWND window = static_cast<winmsg::HWND>(b[0]) | static_cast<winmsg::HWND>(b[1]) << 8 |
                                    static_cast<winmsg::HWND>(b[2]) << 16 | static_cast<winmsg::HWND>(b[3]) << 24;
        // The parameter image goes there: only a window of the host that sent the block.
        const pid_t host = winmsg::CurrentSenderProcess();
        if (host == 0 || winmsg::GetWindowProcessId(window) != host) throw CommandFailed{};
        HostReplyWindow = window;
        CountBlock(code);
        break;
    }
    case 504:
        TakeHostProjectPath(HostText(r, data));
        RebuildCaption();
        break;
    case 505: {
        const std::string& id = Block(r, data, kMaxHostBlock);
        HostIdBlock = id;
        HostIdBlockSize = static_cast<std::int32_t>(r.cbData);
        CountBlock(code);
        std::string idText;
        for (unsigned char c : id) idText += std::to_string(static_cast<int>(c));
        HostIdText = idText;
        break;
    }
    default: ShowMessage("0366", "", kStyleExclamation, 0); break;
    }
}

}  // namespace

void HookMainWindow(winmsg::HWND mainWindow) {
    MainWindowHandle = mainWindow;
    PreviousWindowProc = winmsg::SetWindowProc(mainWindow, HostWindowProc);
}

void UnhookMainWindow() {
    if (MainWindowHandle == 0) return;
    winmsg::SetWindowProc(MainWindowHandle, PreviousWindowProc);
    PreviousWindowProc = nullptr;
}

winmsg::LRESULT HostWindowProc(winmsg::HWND window, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam) {
    // The unload of WM_CLOSE puts the previous procedure back: keep it for this message.
    const winmsg::WindowProc previous = PreviousWindowProc;
    if (message == winmsg::WM_COPYDATA && lParam != 0) {
        HandleHostCommand(*reinterpret_cast<const winmsg::COPYDATASTRUCT*>(lParam));
    } else if (message == winmsg::WM_CLOSE) {
        ClosedByHost = true;
        TWR_LINK_HOOK(unloadMainWindow);
        return 0;
    }
    if (HostReplyPending) {
        HostReplyPending = false;
        return HostReplyValue;
    }
    return winmsg::CallWindowProc(previous, window, message, wParam, lParam);
}

void HandleHostCommand(const winmsg::COPYDATASTRUCT& record) {
    const auto code = static_cast<std::int32_t>(record.dwData);
    std::string data;
    if (record.cbData > 0 && record.lpData) data.assign(static_cast<const char*>(record.lpData), record.cbData);
    try {
        RunCommand(code, record, data);
    } catch (const CommandFailed&) {
        ShowMessage("0315", "", kStyleExclamation, 0);
    } catch (const std::exception&) {
        ShowMessage("0315", "", kStyleExclamation, 0);
    }
}

void OpenHostStationWindow(std::int32_t kind, std::int32_t station) {
    if (MessageBoxShown != 0) {
        Reply(1);
        return;
    }
    if (kind == 1 && HostEditWindowCount != 0) {
        Reply(1);
        TWR_LINK_HOOK(bringForward, false, std::string(station == 0 ? "ParaMlt_frm" : "paramet_frm"));
        return;
    }
    TWR_LINK_HOOK(selectTreeStation);
    // The main window's menu command: column 6 Parameters, 3 Monitor; the row is the function.
    switch (kind) {
    case 1: ShellRunMenuCommand(6, station == 0 ? 7 : 0); break;
    case 2: ShellRunMenuCommand(3, station == 0 ? 4 : 0); break;
    case 3: ShellRunMenuCommand(3, station == 0 ? 5 : 3); break;
    case 4: ShellRunMenuCommand(6, 2); break;
    default: break;
    }
    RebuildCaption();
}

void SendHostReply() {
    if (HostReplyWindow == 0) return;
    // The id block followed by the image as the program has changed it since it arrived.
    const std::string bytes = HostIdBlock + HostParamImage;
    winmsg::COPYDATASTRUCT record{510, static_cast<DWORD>(bytes.size()), bytes.data()};
    winmsg::SendMessage(HostReplyWindow, winmsg::WM_COPYDATA, MainWindowHandle,
                        reinterpret_cast<winmsg::LPARAM>(&record));
}

void SendLauncherNotice() {
    const winmsg::HWND launcher = FindWindowByTitle("LNCH - " + HostToolCode, -1);
    if (launcher == 0) return;
    winmsg::COPYDATASTRUCT record{1, 0, nullptr};
    winmsg::SendMessage(launcher, winmsg::WM_COPYDATA, MainWindowHandle, reinterpret_cast<winmsg::LPARAM>(&record));
}

BOOL CollectWindowTitle(winmsg::HWND window, winmsg::LPARAM /*parameter*/) {
    // The title as code-page text, at most 254 characters with the terminating zero.
    std::string title = text::ToCodePage(winmsg::GetWindowText(window));
    if (title.size() > 253) title.resize(253);
    title = title.substr(0, title.find('\0'));
    WindowTitleList.emplace_back(window, title);
    return -1;
}

winmsg::HWND FindWindowByTitle(const std::string& title, std::int32_t mode) {
    WindowTitleList.assign(1, {0, std::string()});
    winmsg::EnumChildWindows(0, CollectWindowTitle, 0);
    const std::string wanted = text::ToCodePage(title);
    for (std::size_t i = 1; i < WindowTitleList.size(); ++i) {
        const std::string& t = WindowTitleList[i].second;
        if (mode == 0 ? t == wanted : t.find(wanted) != std::string::npos) return WindowTitleList[i].first;
    }
    return 0;
}

void TakeHostProjectPath(const std::string& path) {
    std::string p = text::NormalizePath(path);
    if (!p.empty() && p.back() == '/') p.pop_back();
    HostProjectPath = p;
    HostProjectName = text::Trim(text::FileNamePart(p));
}

void ResetHostLink() {
    hostLinkState = {};
    winmsg::ResetWindowMessages();
}

}  // namespace twr::app
