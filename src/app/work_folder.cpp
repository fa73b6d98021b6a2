#include "app/work_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/message_service.h"
#include "app/startup.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

bool IsFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

bool EnsureWorkFolder() {
    const std::string folder = WorkFolder;
    try {
        if (IsFolder(folder)) return true;
        // Level by level: each part up to and including its "/".
        std::string path = folder.rfind('/', 0) == 0 ? "/" : "";
        for (;;) {
            const std::size_t end = folder.find('/', path.size());
            if (end == std::string::npos) break;
            path = folder.substr(0, end + 1);
            if (IsFolder(path)) continue;
            if (::mkdir(path.c_str(), 0700) != 0)
                // A level that is a file is a path/file access error, as for MkDir.
                vb::RaiseVbError(errno == EEXIST ? vb::VbErrPathFileAccess : vb::VbErrorFromErrno(errno, true));
        }
        return true;
    } catch (const vb::VbError& e) {
        switch (e.number) {
        case vb::VbErrBadFileMode:
        case vb::VbErrPermissionDenied:
        case vb::VbErrPathFileAccess:
        case vb::VbErrPathNotFound:
            ShowMessage("0289", std::to_string(e.number) + " " + e.description, kStyleExclamation, 0);
            break;
        default: ReportRunTimeError(e);
        }
        return false;
    }
}

}  // namespace twr::app
