// Run-time errors raised by the program's procedures and by the platform layers under them.
// The numbers and English descriptions are the published ones of the VB run time, so a
// procedure's error report shows the same number the original program would.
//
// The type lives in the text layer (the lowest layer that raises it: a missing line file is
// error 53); the vbrt layer re-exports it and raises it for everything else.
#pragma once
#include <exception>
#include <string>

namespace twr::vb {

// Error numbers used across the program.
enum VbErrorNumber : int {
    VbErrInvalidCall = 5,  // Invalid procedure call or argument
    VbErrOverflow = 6,
    VbErrOutOfMemory = 7,
    VbErrSubscript = 9,  // Subscript out of range
    VbErrDivisionByZero = 11,
    VbErrTypeMismatch = 13,
    VbErrDllLoad = 48,  // Error in loading DLL
    VbErrBadFileNameOrNumber = 52,
    VbErrFileNotFound = 53,
    VbErrBadFileMode = 54,
    VbErrFileAlreadyOpen = 55,
    VbErrDeviceIo = 57,
    VbErrFileAlreadyExists = 58,
    VbErrBadRecordLength = 59,
    VbErrDiskFull = 61,
    VbErrInputPastEnd = 62,
    VbErrBadRecordNumber = 63,
    VbErrTooManyFiles = 67,
    VbErrDeviceUnavailable = 68,
    VbErrPermissionDenied = 70,
    VbErrDiskNotReady = 71,
    VbErrPathFileAccess = 75,
    VbErrPathNotFound = 76,
    VbErrObjectNotSet = 91,
    VbErrInvalidFileFormat = 321,  // a file that is not of the format its reader reads
    VbErrInvalidPropertyValue = 380,
    VbErrDllEntryNotFound = 453,  // Specified DLL function not found
};

// The standard English description of a run-time error number; unknown numbers give
// "Application-defined or object-defined error".
std::string VbErrorText(int number);

struct VbError : std::exception {
    int number = 0;
    std::string description;

    explicit VbError(int errorNumber);
    VbError(int errorNumber, std::string text);
    const char* what() const noexcept override { return description.c_str(); }
};

// Raises VbError(number) with its standard description.
[[noreturn]] void RaiseVbError(int number);

// The run-time error number for a failed file-system call's errno (ENOENT -> 53, ...).
// missingFolder tells that ENOENT came from a missing folder (76) rather than a missing file.
int VbErrorFromErrno(int err, bool missingFolder = false);

}  // namespace twr::vb
