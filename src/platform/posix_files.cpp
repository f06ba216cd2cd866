/*
 * The POSIX forms of the file services. Failing system calls leave errno, which kErrnoTable turns
 * into the tool's error numbers, with the system's message as the cause. LoadWholeFile reads
 * through a descriptor that a scope guard closes. ReplaceFileContent writes a mkstemp file in the
 * target's folder and renames it over the target. MakeFolders recurses up through ParentFolder.
 * g_injectedWriteError is state shared with tests and is read on each replacement.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <new>
#include <system_error>

#include "platform/files.h"

namespace orbicand {
namespace {

// Zero means no failure is injected. It is only read here, so it stays set until it is set to 0
// again.
std::atomic<int> g_injectedWriteError{0};

// System error codes and the error numbers they carry.
struct ErrnoMapping {
  int code;
  ErrorNumber number;
};
// Codes not in this table fall back to kPathFileAccess in ErrorForSystemCode.
constexpr ErrnoMapping kErrnoTable[] = {
    {EINVAL, error::kInvalidParameter}, {ENOMEM, error::kOutOfMemory},  {EBADF, error::kInvalidHandle},
    {ENOSPC, error::kDiskFull},         {EDQUOT, error::kDiskFull},     {EMFILE, error::kTooManyFiles},
    {ENFILE, error::kTooManyFiles},     {ENXIO, error::kNoSuchDevice},  {ENODEV, error::kNoSuchDevice},
    {EACCES, error::kAccessDenied},     {EPERM, error::kAccessDenied},  {EROFS, error::kAccessDenied},
    {ETXTBSY, error::kAccessDenied},    {EBUSY, error::kAccessDenied},  {EISDIR, error::kAccessDenied},
    {EIO, error::kDeviceFault},         {EXDEV, error::kNotSameDevice}, {ENOENT, error::kFileNotFound},
    {ENOTDIR, error::kPathNotFound},
};

std::string ParentFolder(const std::string& path) {
  // For example, "a/b.ies" gives "a", "b.ies" gives ".", and "/b.ies" gives "/".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr const char* kIsAFolder = "is a folder";
constexpr const char* kIsNotAFolder = "is not a folder";

// A missing file whose folder is missing too is error 76, not 53.
FileError MissingFileError(const std::string& path) {
  // For example, "x/y.ies" with no folder x is 76; with x present it is 53.
  const ErrorNumber number = IsFolder(ParentFolder(path)) ? error::kFileNotFound : error::kPathNotFound;
  return {number, std::string(ErrorCause(number))};
}

// The folder a file is to be written into is missing, or is something else.
FileError FolderMissing(const std::string& folder) {
  struct stat st {};
  // Something exists at that path, but it is not a folder.
  if (::stat(folder.c_str(), &st) == 0) return {error::kPathNotFound, folder + " " + kIsNotAFolder};
  return {error::kPathNotFound, "the folder " + folder + " does not exist"};
}

// Partial writes and EINTR are retried. On false, errno still holds the cause, which the caller
// passes on.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

FileError FailureForSystemCode(int code) {
  return {ErrorForSystemCode(code), std::error_code(code, std::generic_category()).message()};
}

ErrorNumber ErrorForSystemCode(int code) {
  for (const ErrnoMapping& m : kErrnoTable)
    if (m.code == code) return m.number;
  return error::kPathFileAccess;
}

void InjectWriteFailure(int code) { g_injectedWriteError = code; }

FileError LoadWholeFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // Only ENOENT needs the check of the folder; every other code goes through the table.
    return err == ENOENT ? MissingFileError(path) : FailureForSystemCode(err);
  }
  // Closes the descriptor on every return below, including the out-of-memory one.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FailureForSystemCode(errno);
  if (S_ISDIR(st.st_mode)) return {error::kAccessDenied, kIsAFolder};
  try {
    text.clear();
    // Only a regular file's size is worth reserving. The loop reads to the end in every case.
    if (S_ISREG(st.st_mode)) text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FailureForSystemCode(errno);
      }
      if (n == 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    // Assigning an empty string, rather than calling clear, releases what was reserved.
    text = {};
    return {error::kOutOfMemory, "not enough memory to read the file"};
  }
  return {};
}

FileError ReplaceFileContent(const std::string& path, std::string_view header, std::string_view pixels) {
  const std::string folder = ParentFolder(path);
  if (!IsFolder(folder)) return FolderMissing(folder);

  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  mode_t mode = 0666;
  if (exists) {
    if (S_ISDIR(target.st_mode)) return {error::kAccessDenied, kIsAFolder};
    // A read-only file stays as it is, even for a user who could write it.
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return {error::kAccessDenied, "is read-only"};
    if (::access(path.c_str(), W_OK) != 0) return FailureForSystemCode(errno);
    // The replacement keeps the old file's permission bits, including the setuid, setgid and
    // sticky bits.
    mode = target.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is restored at once. A new file gets 0666
    // less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  // The temporary file sits in the target's folder, so rename stays on one filesystem. mkstemp
  // creates it with mode 0600, which fchmod changes below.
  std::string temp = folder + "/.orbicand-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FailureForSystemCode(errno);
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return FailureForSystemCode(err);
  };
  // The injected failure comes after the temporary file exists, so the cleanup path gets
  // exercised.
  if (const int injected = g_injectedWriteError.load()) return fail(injected);
  if (!WriteAll(fd, header) || !WriteAll(fd, pixels)) return fail(errno);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  // close is checked because a delayed write error can first show here. errno is saved before
  // unlink can change it.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return FailureForSystemCode(err);
  }
  // rename swaps the target in one step; on failure the temporary file is removed and the old file
  // is untouched.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return FailureForSystemCode(err);
  }
  return {};
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb{};
  // Either name missing gives false; otherwise the device and inode numbers decide.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileError MakeFolders(const std::string& path) {
  // An empty path or an existing folder counts as success.
  if (path.empty() || IsFolder(path)) return {};
  const std::string parent = ParentFolder(path);
  // The recursion stops where ParentFolder returns its input: "/" gives "/", and a name without a
  // slash gives ".".
  if (parent != path) {
    if (FileError e = MakeFolders(parent)) {
      // Only the bare cause from deeper down gets the parent's name put in front; causes that are
      // already full pass through.
      if (e.cause == kIsNotAFolder) e.cause = parent + " " + kIsNotAFolder;
      return e;
    }
  }
  // EEXIST is tolerated because something may already be there; the next line checks that it is a
  // folder.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return FailureForSystemCode(errno);
  if (!IsFolder(path)) return {error::kPathNotFound, kIsNotAFolder};
  return {};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  // Avoids "//" when the folder is the root.
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  // If getcwd fails, for example because the path exceeds PATH_MAX, "." is returned.
  if (::getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

}  // namespace orbicand
