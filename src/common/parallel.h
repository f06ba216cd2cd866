// Rows of an image shared out among threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orbicand {

// Rows are shared out in chunks of this many, taken in turn by whichever
// thread is free: a map's rows differ in cost (the dark half of a street
// light's map is quick), so equal halves would leave a core idle.
inline constexpr int kRowsPerChunk = 8;

inline int ChunksOf(int rows) { return (rows + kRowsPerChunk - 1) / kRowsPerChunk; }

// Calls work(chunk, begin, end) for every chunk of the rows [0, rows) in
// `workers` threads, the calling thread one of them; chunk c covers rows
// [8c, 8c + 8) (the last one fewer).
template <typename Work>
void ForEachRows(int rows, unsigned workers, Work work) {
  std::atomic<int> next{0};
  const int chunks = ChunksOf(rows);
  auto worker = [&] {
    for (int chunk; (chunk = next.fetch_add(1)) < chunks;)
      work(chunk, chunk * kRowsPerChunk, std::min(rows, (chunk + 1) * kRowsPerChunk));
  };
  std::vector<std::thread> threads;
  const int helpers = std::clamp(static_cast<int>(std::min(workers, 1024u)), 1, std::max(1, chunks)) - 1;
  threads.reserve(static_cast<std::size_t>(helpers));
  for (int t = 0; t < helpers; ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
}

}  // namespace orbicand
