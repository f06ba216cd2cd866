#include <windows.h>

#include <atomic>
#include <string>
#include <new>

#include "platform/files.h"

namespace orbicand {
namespace {

std::atomic<int> g_injectedWriteError{0};

// The system error codes of the file services and the error numbers they carry.
struct CodeMapping {
  int code;
  ErrorNumber number;
};
constexpr CodeMapping kCodeTable[] = {
    {87, 5},                                                   // invalid parameter
    {8, 7}, {14, 7},                                           // not enough memory
    {11, 51}, {12, 51}, {13, 51}, {22, 51}, {24, 51},          // bad format, access code, data, command, length
    {2, 53}, {18, 53},                                         // file not found, no more files
    {6, 57},                                                   // invalid handle
    {39, 61}, {112, 61},                                       // disk full
    {38, 62},                                                  // end of file
    {4, 67},                                                   // too many open files
    {15, 68}, {20, 68},                                        // invalid drive, bad unit
    {5, 70}, {19, 70}, {32, 70}, {33, 70}, {36, 70},           // access denied, write protect, sharing, lock
    {21, 71},                                                  // not ready
    {23, 72}, {25, 72}, {26, 72}, {27, 72}, {28, 72}, {29, 72},
    {30, 72}, {31, 72}, {34, 72}, {35, 72},                    // media, seek, sector, device faults
    {17, 74},                                                  // not the same device
    {3, 76},                                                   // path not found
};

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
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
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

ErrorNumber ErrorForSystemCode(int code) {
  for (const CodeMapping& m : kCodeTable)
    if (m.code == code) return m.number;
  return 75;
}

void InjectWriteFailure(int code) { g_injectedWriteError = code; }

ErrorNumber LoadWholeFile(const std::string& path, std::string& text) {
  if (IsFolder(path)) return 70;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ErrorForSystemCode(static_cast<int>(GetLastError()));
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  try {
    text.clear();
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size)) text.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return ErrorForSystemCode(static_cast<int>(GetLastError()));
      if (got == 0) break;
      text.append(buffer, got);
    }
  } catch (const std::bad_alloc&) {
    text = {};
    return 7;
  }
  return 0;
}

ErrorNumber ReplaceFileContent(const std::string& path, std::string_view header, std::string_view pixels) {
  const std::string folder = ParentFolder(path);
  if (!IsFolder(folder)) return 76;
  const DWORD existing = Attributes(path);
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_DIRECTORY) return 70;
    if (existing & FILE_ATTRIBUTE_READONLY) return 70;
  }
  // A fresh name in the target's folder, unique across threads and processes.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = JoinPath(folder, ".orbicand-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp");
    file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return ErrorForSystemCode(static_cast<int>(GetLastError()));
  auto fail = [&](DWORD code) {
    DeleteFileA(temp.c_str());
    return ErrorForSystemCode(static_cast<int>(code));
  };
  if (const int injected = g_injectedWriteError.load()) {
    CloseHandle(file);
    return fail(static_cast<DWORD>(injected));
  }
  if (!WriteAll(file, header) || !WriteAll(file, pixels)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    return fail(code);
  }
  if (!CloseHandle(file)) return fail(GetLastError());
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(GetLastError());
  return 0;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  if (!identity(a, x) || !identity(b, y)) return false;
  return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

ErrorNumber MakeFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) return 0;
  const std::string parent = ParentFolder(path);
  if (parent != path && parent != ".") {
    if (const ErrorNumber e = MakeFolders(parent)) return e;
  }
  if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return ErrorForSystemCode(static_cast<int>(GetLastError()));
  return IsFolder(path) ? 0 : 76;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  const bool absolute = (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
  if (absolute) return name;
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  return folder + "\\" + name;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  if (n == 0 || n > MAX_PATH) return ".";
  return std::string(buffer, n);
}

}  // namespace orbicand
