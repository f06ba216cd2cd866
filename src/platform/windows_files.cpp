/*
 * Reads and writes whole files on Windows and turns system error codes into the tool's error
 * numbers with a readable message. LoadWholeFile reads a file into a string in 64 KiB pieces.
 * ReplaceFileContent writes a header and the pixel data to a freshly named temporary file in the
 * target's folder and touches the target only with a final move. The remaining helpers create
 * missing folders, join paths and tell whether two paths name one file. A process-wide code set by
 * InjectWriteFailure makes every later ReplaceFileContent fail with that code.
 */
#include <windows.h>

#include <atomic>
#include <new>
#include <string>

#include "platform/files.h"

namespace orbicand {
namespace {

// Zero means no injected failure; any other value is a system error code that ReplaceFileContent
// reports in place of writing.
std::atomic<int> g_injectedWriteError{0};

// System error 35 (a file control block failure) has no name in the SDK headers.
constexpr int kErrorCode35 = 35;

// The system error codes of the file services and the error numbers they carry.
struct CodeMapping {
  int code;
  ErrorNumber number;
};
// Searched in order by ErrorForSystemCode. Several codes share one error number, and a code that
// is not listed becomes kPathFileAccess.
constexpr CodeMapping kCodeTable[] = {
    {ERROR_INVALID_PARAMETER, error::kInvalidParameter},
    {ERROR_NOT_ENOUGH_MEMORY, error::kOutOfMemory},
    {ERROR_OUTOFMEMORY, error::kOutOfMemory},
    {ERROR_BAD_FORMAT, error::kBadFileAccess},
    {ERROR_INVALID_ACCESS, error::kBadFileAccess},
    {ERROR_INVALID_DATA, error::kBadFileAccess},
    {ERROR_BAD_COMMAND, error::kBadFileAccess},
    {ERROR_BAD_LENGTH, error::kBadFileAccess},
    {ERROR_FILE_NOT_FOUND, error::kFileNotFound},
    {ERROR_NO_MORE_FILES, error::kFileNotFound},
    {ERROR_INVALID_HANDLE, error::kInvalidHandle},
    {ERROR_HANDLE_DISK_FULL, error::kDiskFull},
    {ERROR_DISK_FULL, error::kDiskFull},
    {ERROR_HANDLE_EOF, error::kEndOfFile},
    {ERROR_TOO_MANY_OPEN_FILES, error::kTooManyFiles},
    {ERROR_INVALID_DRIVE, error::kNoSuchDevice},
    {ERROR_BAD_UNIT, error::kNoSuchDevice},
    {ERROR_ACCESS_DENIED, error::kAccessDenied},
    {ERROR_WRITE_PROTECT, error::kAccessDenied},
    {ERROR_SHARING_VIOLATION, error::kAccessDenied},
    {ERROR_LOCK_VIOLATION, error::kAccessDenied},
    {ERROR_SHARING_BUFFER_EXCEEDED, error::kAccessDenied},
    {ERROR_NOT_READY, error::kDriveNotReady},
    {ERROR_CRC, error::kDeviceFault},
    {ERROR_SEEK, error::kDeviceFault},
    {ERROR_NOT_DOS_DISK, error::kDeviceFault},
    {ERROR_SECTOR_NOT_FOUND, error::kDeviceFault},
    {ERROR_OUT_OF_PAPER, error::kDeviceFault},
    {ERROR_WRITE_FAULT, error::kDeviceFault},
    {ERROR_READ_FAULT, error::kDeviceFault},
    {ERROR_GEN_FAILURE, error::kDeviceFault},
    {ERROR_WRONG_DISK, error::kDeviceFault},
    {kErrorCode35, error::kDeviceFault},
    {ERROR_NOT_SAME_DEVICE, error::kNotSameDevice},
    {ERROR_PATH_NOT_FOUND, error::kPathNotFound},
};

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  // A root keeps its separator so it stays a root: "C:\a" gives "C:\", "\a" gives "\", "C:\a\b"
  // gives "C:\a", and a name without a separator gives ".".
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool IsFolder(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so a larger view goes out in chunks of at most 2^30 bytes;
    // a short write leaves the rest for the next pass.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

constexpr const char* kIsAFolder = "is a folder";
constexpr const char* kIsNotAFolder = "is not a folder";

// The folder a file is to be written into is missing, or is something else.
FileError FolderMissing(const std::string& folder) {
  // Something exists under the folder's name, but the caller has already found that it is not a
  // folder.
  if (Attributes(folder) != INVALID_FILE_ATTRIBUTES) return {error::kPathNotFound, folder + " " + kIsNotAFolder};
  return {error::kPathNotFound, "the folder " + folder + " does not exist"};
}

// The system's message for an error code, without its line end.
std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and it must be released with
  // LocalFree. If no text comes back, the bare code number is used.
  std::string message = n && text ? std::string(text, n) : "system error " + std::to_string(code);
  if (text) LocalFree(text);
  // Strips trailing line ends, spaces and full stops; for example, a message ending in ". \r\n"
  // ends just before the full stop.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

FileError FailureForSystemCode(int code) {
  return {ErrorForSystemCode(code), SystemMessage(static_cast<DWORD>(code))};
}

ErrorNumber ErrorForSystemCode(int code) {
  for (const CodeMapping& m : kCodeTable)
    if (m.code == code) return m.number;
  return error::kPathFileAccess;
}

void InjectWriteFailure(int code) { g_injectedWriteError = code; }

FileError LoadWholeFile(const std::string& path, std::string& text) {
  // A folder is refused before any open is tried, with its own cause.
  if (IsFolder(path)) return {error::kAccessDenied, kIsAFolder};
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A missing file or folder is said in the tool's own words.
    FileError e = FailureForSystemCode(static_cast<int>(GetLastError()));
    if (e.number == error::kFileNotFound || e.number == error::kPathNotFound) e.cause = ErrorCause(e.number);
    return e;
  }
  // Closes the handle on every return below, including the error returns inside the read loop.
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  try {
    text.clear();
    LARGE_INTEGER size{};
    // The size only sets the reservation. Reading goes on until ReadFile delivers zero bytes, so a
    // failed size query or a file that grows is still read to its end.
    if (GetFileSizeEx(file, &size)) text.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
        return FailureForSystemCode(static_cast<int>(GetLastError()));
      if (got == 0) break;
      text.append(buffer, got);
    }
  } catch (const std::bad_alloc&) {
    // A failed reservation or append leaves the caller's string empty and released before out of
    // memory is reported.
    text = {};
    return {error::kOutOfMemory, "not enough memory to read the file"};
  }
  return {};
}

FileError ReplaceFileContent(const std::string& path, std::string_view header, std::string_view pixels) {
  const std::string folder = ParentFolder(path);
  // The target's folder must already exist; this function creates no folders.
  if (!IsFolder(folder)) return FolderMissing(folder);
  const DWORD existing = Attributes(path);
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_DIRECTORY) return {error::kAccessDenied, kIsAFolder};
    // A read-only target is refused before any temporary file is created.
    if (existing & FILE_ATTRIBUTE_READONLY) return {error::kAccessDenied, "is read-only"};
  }
  // A fresh name in the target's folder, unique across threads and processes.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on a name that is taken, so a leftover file simply moves on to the next
  // counter value. Any other failure stops at once, and after 100 taken names the last error is
  // returned.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = JoinPath(folder,
                    ".orbicand-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp");
    file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return FailureForSystemCode(static_cast<int>(GetLastError()));
  // Every failure after the temporary file exists deletes that file before the error is reported.
  auto fail = [&](DWORD code) {
    DeleteFileA(temp.c_str());
    return FailureForSystemCode(static_cast<int>(code));
  };
  // The handle is closed first because the file was opened without sharing, which would block its
  // deletion.
  if (const int injected = g_injectedWriteError.load()) {
    CloseHandle(file);
    return fail(static_cast<DWORD>(injected));
  }
  if (!WriteAll(file, header) || !WriteAll(file, pixels)) {
    // The error code is read before CloseHandle, which could replace it.
    const DWORD code = GetLastError();
    CloseHandle(file);
    return fail(code);
  }
  // A failed close is reported like a failed write, and the target is left untouched.
  if (!CloseHandle(file)) return fail(GetLastError());
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH makes
  // the call return only once the move has been flushed to disk.
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(GetLastError());
  return {};
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Opens with no access rights and every share mode, only to read the file's identity;
    // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too.
    const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  // Two paths are the same file when the volume serial number and the 64-bit file index match; a
  // path that cannot be opened makes the answer false.
  if (!identity(a, x) || !identity(b, y)) return false;
  return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Parents are created first by recursion, which stops at a root (its own parent) or at a bare
// relative name (parent "."); for example, "C:\a\b" creates "C:\a" and then "C:\a\b".
FileError MakeFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) return {};
  const std::string parent = ParentFolder(path);
  if (parent != path && parent != ".") {
    if (FileError e = MakeFolders(parent)) {
      // The bare cause comes from the level where a non-folder was found. Its path is prefixed
      // once here, and the levels above no longer see the bare text.
      if (e.cause == kIsNotAFolder) e.cause = parent + " " + kIsNotAFolder;
      return e;
    }
  }
  // An existing entry is not an error here; the check below tells a folder from a file of the same
  // name.
  if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return FailureForSystemCode(static_cast<int>(GetLastError()));
  if (!IsFolder(path)) return {error::kPathNotFound, kIsNotAFolder};
  return {};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // A name that starts with a separator or has a colon as its second character is returned
  // unchanged; for example, "C:\x" and "D:y" give "D:y".
  const bool absolute = (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
  if (absolute) return name;
  // No second separator is added; for example, "C:\" and "a" give "C:\a".
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  return folder + "\\" + name;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  // Zero means failure, and a value above MAX_PATH is the size a longer path would need; both fall
  // back to ".".
  if (n == 0 || n > MAX_PATH) return ".";
  return std::string(buffer, n);
}

}  // namespace orbicand
