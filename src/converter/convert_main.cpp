// orbicand-convert: converts IES files to spherical maps without the console.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace orbicand;
  ReuseFreedMemory();
  // The arguments without the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool progressShown = ErrorOutputIsTerminal();
  // True while a progress bar occupies the terminal's last line, so out and err erase it before
  // printing.
  bool progressLine = false;
  ConvertIo io;
  io.out = [&](const std::string& line) {
    if (progressLine) {
      // Carriage return, then the ANSI erase-to-end-of-line sequence.
      std::fputs("\r\x1b[K", stderr);
      progressLine = false;
    }
    std::fputs(line.c_str(), stdout);
    // A newline is added only when the line lacks one; an empty line prints as a bare newline.
    if (line.empty() || line.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  io.err = [&](const std::string& line) {
    if (progressLine) {
      std::fputs("\r\x1b[K", stderr);
      progressLine = false;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  };
  // A bar of files done and the time left, on one line of the terminal that
  // the next line of output (or the end) clears.
  const auto start = std::chrono::steady_clock::now();
  if (progressShown) {
    io.progress = [&](std::size_t done, std::size_t total) {
      // Runs of fewer than 10 files show no bar.
      if (total < 10) return;
      constexpr std::size_t kBar = 24;
      // For example, 5 of 20 done gives 5 × 24 / 20 = 6 '#' and 18 '.'.
      const std::size_t filled = done * kBar / total;
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Average time per finished file times the files remaining: 30 s for 5 of 20 gives 6 s × 15
      // = 90 s, printed "1:30".
      const auto left =
          static_cast<long>(std::lround(elapsed / static_cast<double>(done) * static_cast<double>(total - done)));
      std::fprintf(stderr, "\r\x1b[K[%s%s] %zu/%zu files, %ld:%02ld left", std::string(filled, '#').c_str(),
                   std::string(kBar - filled, '.').c_str(), done, total, left / 60, left % 60);
      std::fflush(stderr);
      // The bar stays only while files remain; the last call erases it at once.
      progressLine = done < total;
      if (!progressLine) std::fputs("\r\x1b[K", stderr);
    };
  }
  io.clock = ReadLocalClock;
  io.availableMemory = AvailableMemoryBytes;
  const int code = RunConvert(args, io);
  // A failed final flush turns success into exit code 1, so lost output is not reported as
  // success.
  if (std::fflush(stdout) != 0 && code == 0) return 1;
  return code;
}
