// orbicand-convert: converts IES files to spherical maps without the console.
#include <cstdio>
#include <string>
#include <vector>

#include "app/convert.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace orbicand;
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool progressShown = ErrorOutputIsTerminal();
  bool progressLine = false;
  ConvertIo io;
  io.out = [&](const std::string& line) {
    if (progressLine) {
      std::fputs("\r\x1b[K", stderr);
      progressLine = false;
    }
    std::fputs(line.c_str(), stdout);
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
  if (progressShown) {
    io.progress = [&](std::size_t done, std::size_t total) {
      if (total < 10) return;
      std::fprintf(stderr, "\r\x1b[K%zu/%zu files", done, total);
      progressLine = done < total;
      if (!progressLine) std::fputs("\r\x1b[K", stderr);
    };
  }
  io.clock = ReadLocalClock;
  io.availableMemory = AvailableMemoryBytes;
  const int code = RunConvert(args, io);
  if (std::fflush(stdout) != 0 && code == 0) return 1;
  return code;
}
