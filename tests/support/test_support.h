// Helpers shared by the tests: files, temporary folders, little-endian words,
// and a memory figure that never limits a pass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace orbicand {

// More memory than any test's pass asks for: the memory checks never decide.
inline constexpr std::uint64_t kPlenty = std::uint64_t{1} << 40;

// Every byte of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::uint16_t U16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
inline std::uint32_t U32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(U16(s, at)) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

// A fresh folder under the system's temporary folder, removed with all it
// holds (read-only entries included) when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "orbicand-test") {
    namespace fs = std::filesystem;
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::error_code ignored;
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ec);
  }

  // The folder, with forward slashes.
  std::string Name() const { return path_.generic_string(); }
  // A name inside it.
  std::string Path(const std::string& name) const { return Name() + "/" + name; }

 private:
  std::filesystem::path path_;
};

}  // namespace orbicand
