// Throughput of the stages: text preparation and record reading on large
// generated files, and one whole pass on real files.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "classic/pass.h"
#include "classic/photometric_record.h"
#include "classic/token_stream.h"

namespace orbicand {
namespace {

// A valid file with `values` candela numbers in one plane.
std::string GeneratedFile(std::size_t megabytes) {
  // Both streams grow together until their combined length reaches megabytes times 2^20 bytes (50
  // gives 52428800); n then counts the values in each list, and the header declares n vertical
  // angles so the two lists match.
  std::string body;
  std::size_t n = 0;
  std::ostringstream angles, candela;
  while (angles.tellp() + candela.tellp() < static_cast<std::streamoff>(megabytes << 20)) {
    // n % 1800 times 0.1 keeps each angle within 0 to 179.9; every tenth value ends a line with
    // CRLF, so the text mixes blanks and line breaks.
    angles << (n % 1800) * 0.1 << (n % 10 == 9 ? "\r\n" : " ");
    // Values run from 1000 to just under 1000 + 100000 / 7, about 15285.7, separated by comma and
    // tab, with a CRLF after every eighth.
    candela << 1000.0 + (n * 7919 % 100000) / 7.0 << (n % 8 == 7 ? "\r\n" : ",\t");
    ++n;
  }
  // The header line declares n vertical angles and one horizontal plane; the lone 0 after the
  // angle list is that plane's angle, and the candela list follows.
  return "IESNA:LM-63-2002\r\n[TEST] bench\r\nTILT=NONE\r\n1 1000 1 " + std::to_string(n) +
         " 1 1 2 0 0 0\r\n1 1 40\r\n" + angles.str() + "\r\n0\r\n" + candela.str() + "\r\n";
}

// Text preparation and the whole record, as a pass reads them.
PhotometricRecord ReadRecord(const std::string& text) {
  TokenStream stream = PrepareIesText(text);
  const PhotometricHeader h = ReadPhotometricHeader(stream);
  PhotometricRecord r = RecordFor(h);
  // The largest memory figure is passed so the large generated lists are not refused for memory.
  CreatePhotometricLists(r, h.verticalCount, h.horizontalCount, UINT64_MAX);
  ReadRecordLists(stream, r);
  return r;
}

// getrusage reports ru_maxrss in kilobytes on Linux, so dividing by 1024 gives megabytes; it is
// the process's peak so far, not this benchmark's alone.
long PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void BM_PrepareAndRead(benchmark::State& state) {
  // The file is generated once, outside the timed loop; the argument is its size in megabytes.
  const std::string text = GeneratedFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const PhotometricRecord r = ReadRecord(text);
    // Marking the candela data as used keeps the compiler from discarding the record's work.
    benchmark::DoNotOptimize(r.candela.data());
  }
  // Bytes processed are iterations times the file size, so throughput is reported as file bytes
  // per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_RSS_MB"] = static_cast<double>(PeakMegabytes());
}
// A fixed three iterations per size keeps the runs on 50 and 100 MB files short.
BENCHMARK(BM_PrepareAndRead)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reads the whole sample in binary from the ORBICAND_SAMPLES folder; a file that cannot be opened
// yields an empty string.
std::string Sample(const char* name) {
  std::ifstream in(std::string(ORBICAND_SAMPLES) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_PrepareAndReadRealFile(benchmark::State& state) {
  const std::string text = Sample("thorn_amazon_145planes.ies");
  for (auto _ : state) {
    const PhotometricRecord r = ReadRecord(text);
    benchmark::DoNotOptimize(r.candela.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PrepareAndReadRealFile)->Unit(benchmark::kMicrosecond);

void BM_WholePass(benchmark::State& state) {
  const std::string text = Sample("erco_kubus_tabs.ies");
  // A fixed local time gives every iteration the same input.
  const LocalDateTime now{2026, 12, 13, 12, 0, 0};
  for (auto _ : state) {
    PassImages images = ComputePass(text, "5", now, UINT64_MAX);
    benchmark::DoNotOptimize(images.floatPixels.data());
  }
}
BENCHMARK(BM_WholePass)->Unit(benchmark::kMicrosecond);

// One map as the programs make it: the file's profile, then the one image
// that is written. Argument: the row of the table of map kinds.
void BM_OneMap(benchmark::State& state) {
  const std::string text = Sample("ael_asa_type2_street.ies");
  const MapKind& kind = kMapKinds[static_cast<std::size_t>(state.range(0))];
  const LocalDateTime now{2026, 12, 13, 12, 0, 0};
  for (auto _ : state) {
    // The profile is computed again in each iteration, so the time covers reading the file as well
    // as building the one image.
    const MapImage image = BuildPassImage(kind.encoding, ComputePassProfile(text, UINT64_MAX), now);
    benchmark::DoNotOptimize(image.bytes.data());
  }
  state.SetLabel(std::string(kind.longFlag));
}
// The full-sphere maps of a street light (73 planes): its intensities, then
// each map kind's image. Argument: the row of the table; -1 the intensities only.
void BM_OneSphereMap(benchmark::State& state) {
  const std::string text = Sample("ael_asa_type2_street.ies");
  const LocalDateTime now{2026, 12, 13, 12, 0, 0};
  // The intensities are computed once before the loop, so rows 0 and up time only the image.
  const SphereProfile sphere = ComputeSphereProfile(text, UINT64_MAX);
  const auto row = state.range(0);
  for (auto _ : state) {
    if (row < 0) {
      const SphereProfile again = ComputeSphereProfile(text, UINT64_MAX);
      benchmark::DoNotOptimize(again.map.values.data());
    } else {
      // The second argument, 1 or 2, is passed through unchanged as the last parameter.
      const MapImage image = BuildSphereImage(kMapKinds[static_cast<std::size_t>(row)].encoding, sphere, now,
                                              static_cast<unsigned>(state.range(1)));
      benchmark::DoNotOptimize(image.bytes.data());
    }
  }
  state.SetLabel(row < 0 ? "intensities" : std::string(kMapKinds[static_cast<std::size_t>(row)].longFlag));
}
// Rows -1 to the last row of the table are crossed with {1, 2}, so the intensities-only row runs
// twice even though it ignores the second argument.
BENCHMARK(BM_OneSphereMap)
    ->ArgsProduct({benchmark::CreateDenseRange(-1, static_cast<int>(std::size(kMapKinds)) - 1, 1), {1, 2}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_OneMap)->DenseRange(0, static_cast<int>(std::size(kMapKinds)) - 1)->Unit(benchmark::kMicrosecond);

// 361 planes (0..360 by 1 degree) of 181 vertical angles: about 1.3 MB.
std::string ManyPlanes() {
  // 181 vertical angles times 361 planes gives 65341 candela values.
  std::ostringstream f;
  f << "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 181 361 1 2 0 0 0\n1 1 40\n";
  for (int v = 0; v <= 180; ++v) f << v << (v % 10 == 9 ? "\n" : " ");
  f << "\n";
  for (int h = 0; h <= 360; ++h) f << h << (h % 10 == 9 ? "\n" : " ");
  f << "\n";
  for (int h = 0; h <= 360; ++h)
    for (int v = 0; v <= 180; ++v) f << 1000.0 + 500.0 * ((h * 7 + v * 13) % 97) / 97.0 << (v % 10 == 9 ? "\n" : " ");
  return f.str();
}

template <bool kFull>
void BM_Pass(benchmark::State& state) {
  const std::string text = state.range(0) == 0 ? Sample("erco_stella_1986.ies") : ManyPlanes();
  const LocalDateTime now{2026, 12, 13, 12, 0, 0};
  for (auto _ : state) {
    // kFull selects the full-sphere pass; option 3 is the same in both, so the two registrations
    // compare the passes alone.
    PassImages images = kFull ? ComputeFullPass(text, "3", now, UINT64_MAX) : ComputePass(text, "3", now, UINT64_MAX);
    benchmark::DoNotOptimize(images.hdrScanlines.data());
  }
  state.counters["file_KB"] = static_cast<double>(text.size()) / 1024;
}
// Argument 0: a one-plane file; 1: 361 planes.
BENCHMARK(BM_Pass<false>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass<true>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbicand

BENCHMARK_MAIN();
