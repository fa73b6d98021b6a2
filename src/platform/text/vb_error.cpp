/*
 * Turns error numbers into the texts Visual Basic shows for them and system error codes into those
 * numbers. Code that fails in a system call maps errno with VbErrorFromErrno and throws through
 * RaiseVbError; the exception carries both the number and its text.
 */
#include "platform/text/vb_error.h"

#include <cerrno>
#include <utility>

namespace twr::vb {

std::string VbErrorText(int number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 20: return "Resume without error";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 48: return "Error in loading DLL";
    case 49: return "Bad DLL calling convention";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 93: return "Invalid pattern string";
    case 94: return "Invalid use of Null";
    case 321: return "Invalid file format";
    case 380: return "Invalid property value";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 453: return "Specified DLL function not found";
    case 481: return "Invalid picture";
    // Visual Basic uses this text for numbers that have none of their own, so an unknown number
    // still gets a description.
    default: return "Application-defined or object-defined error";
    }
}

VbError::VbError(int errorNumber) : number(errorNumber), description(VbErrorText(errorNumber)) {}

// Keeps the number but takes the caller's text in place of the standard one.
VbError::VbError(int errorNumber, std::string text) : number(errorNumber), description(std::move(text)) {}

void RaiseVbError(int number) { throw VbError(number); }

// The caller passes a saved errno, because later calls may overwrite it. missingFolder matters for
// ENOENT alone and is ignored for every other code.
int VbErrorFromErrno(int err, bool missingFolder) {
    switch (err) {
    case ENOENT: return missingFolder ? VbErrPathNotFound : VbErrFileNotFound;
    // Some part in the middle of the path is a file, so the path cannot be followed; this holds
    // whatever missingFolder says.
    case ENOTDIR: return VbErrPathNotFound;
    // Refusals that come from the target itself share one number: no access rights, a folder
    // opened as a file, a read-only file system, or a program file that is being executed.
    case EACCES:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return VbErrPathFileAccess;
    // EPERM, an operation that is not permitted, stays apart from EACCES and gets a different
    // number.
    case EPERM: return VbErrPermissionDenied;
    case ENOSPC:
    // A used-up quota looks the same to the user as a full disk.
    case EDQUOT: return VbErrDiskFull;
    // The limit of the process and that of the whole system give the same number.
    case EMFILE:
    case ENFILE: return VbErrTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL: return VbErrBadFileNameOrNumber;
    case EEXIST: return VbErrFileAlreadyExists;
    case ENXIO:
    case ENODEV: return VbErrDeviceUnavailable;
    // Any code not listed, including 0, counts as a device error, so the result is always a valid
    // error number.
    default: return VbErrDeviceIo;
    }
}

}  // namespace twr::vb
