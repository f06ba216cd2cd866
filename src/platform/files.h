// File services: whole-file reading and safe replacement of an output file.
// Failures come back as the tool's error numbers.
#pragma once

#include <string>
#include <string_view>

#include "common/errors.h"

namespace orbicand {

// A failure of a file service: the error number, and the cause in words
// ("is a folder", "is not a folder", or the system's own message). Where only
// the number matters it converts to it; 0 means success.
struct FileError {
  ErrorNumber number = error::kNone;
  std::string cause;
  operator ErrorNumber() const { return number; }  // NOLINT: used as the number
};

// Reads every byte of an existing file. 53 missing, 76 missing folder, 70
// access denied or a folder, 7 out of memory, others by cause.
FileError LoadWholeFile(const std::string& path, std::string& text);

// Replaces `path` with header + pixels. The bytes go to a temporary file in
// the same folder which is then renamed over the target, so a failure leaves
// the earlier file untouched and nothing partial behind. A read-only target
// is refused with 70.
FileError ReplaceFileContent(const std::string& path, std::string_view header, std::string_view pixels);

// True when both names lead to the same existing file.
bool SameExistingFile(const std::string& a, const std::string& b);

// Creates a folder and the folders above it that are missing.
FileError MakeFolders(const std::string& path);

// A name completed to a path against a folder (an absolute name stays as it is).
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder in which the process runs, or "." when it cannot be read.
std::string CurrentFolder();

// The error number for a system error code of this platform.
ErrorNumber ErrorForSystemCode(int code);
// The error number and the system's message for a system error code.
FileError FailureForSystemCode(int code);

// Test hook: when set (to a system error code), the next writes of file
// content fail with it after the temporary file was created.
void InjectWriteFailure(int code);

}  // namespace orbicand
