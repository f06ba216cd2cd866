// The error numbers that a failing step carries, and what each means. Every
// number of the tool stands here once; code names them, never spells them.
#pragma once

#include <string_view>

namespace orbicand {

// 1..255; 0 means success.
using ErrorNumber = int;

namespace error {
// Zero is the success value. kErrorMeanings has no row for it, so ErrorCause(0) returns the
// general text at the end of ErrorCause.
inline constexpr ErrorNumber kNone = 0;
inline constexpr ErrorNumber kInvalidParameter = 5;
inline constexpr ErrorNumber kOutOfMemory = 7;
inline constexpr ErrorNumber kCountOutOfRange = 9;
inline constexpr ErrorNumber kBadFileAccess = 51;
inline constexpr ErrorNumber kFileNotFound = 53;
inline constexpr ErrorNumber kInvalidHandle = 57;
inline constexpr ErrorNumber kDiskFull = 61;
inline constexpr ErrorNumber kEndOfFile = 62;
inline constexpr ErrorNumber kBadFileName = 64;
inline constexpr ErrorNumber kTooManyFiles = 67;
inline constexpr ErrorNumber kNoSuchDevice = 68;
inline constexpr ErrorNumber kAccessDenied = 70;
inline constexpr ErrorNumber kDriveNotReady = 71;
inline constexpr ErrorNumber kDeviceFault = 72;
inline constexpr ErrorNumber kNotSameDevice = 74;
inline constexpr ErrorNumber kPathFileAccess = 75;
inline constexpr ErrorNumber kPathNotFound = 76;
}  // namespace error

// Each constant from 5 to 76 has exactly one row in kErrorMeanings. A new number needs both a
// constant above and a row here, or its messages fall back to the general text.
struct ErrorMeaning {
  ErrorNumber number;
  std::string_view cause;  // in words, for messages
};

inline constexpr ErrorMeaning kErrorMeanings[] = {
    {error::kInvalidParameter, "invalid parameter"},
    {error::kOutOfMemory, "not enough memory for the lists of this file"},
    {error::kCountOutOfRange, "a count in the file is negative or too large"},
    {error::kBadFileAccess, "bad format, access code, data, command or length"},
    {error::kFileNotFound, "the input file does not exist"},
    {error::kInvalidHandle, "invalid handle"},
    {error::kDiskFull, "disk full"},
    {error::kEndOfFile, "end of file reached"},
    {error::kBadFileName, "the name is empty or contains \"*\" or \"?\""},
    {error::kTooManyFiles, "too many open files"},
    {error::kNoSuchDevice, "no such drive or device"},
    {error::kAccessDenied, "access denied, write protected or locked"},
    {error::kDriveNotReady, "drive not ready"},
    {error::kDeviceFault, "media, seek, sector or device fault"},
    {error::kNotSameDevice, "not the same device"},
    {error::kPathFileAccess, "path or file access error"},
    {error::kPathNotFound, "a folder of the path does not exist"},
};

// The cause of an error number in words.
constexpr std::string_view ErrorCause(ErrorNumber number) {
  // A linear search over the constexpr table, so it also works at compile time. The first matching
  // row wins, so a repeated number would hide any later row with the same number.
  for (const ErrorMeaning& m : kErrorMeanings)
    if (m.number == number) return m.cause;
  // Any number without a row, such as 0 or 99, gets this general cause.
  return "the file services failed";
}

}  // namespace orbicand
