// Packing a show of 500 pictures of about 3 MB with quillo-pack's writer
// (compression 0 and 1), beside copying the same files into a SQLite blob
// table. The pictures are JPEG files made once in the scratch directory;
// every run reads them from there (the page cache) and writes a new
// database, after everything written before has reached the disk, so that no
// run pays for another's writing back.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "../ScratchDirectory.h"
#include "ShowWriter.h"
#include "base/os/Env.h"
#include "codecs/JpegEncoder.h"
#include "show/InputFiles.h"

namespace quillo::pack {
namespace {

using bench::Scratch;

constexpr int kPictures = 500;
constexpr int kDistinctPictures = 10;
constexpr int kPictureWidth = 2400;
constexpr int kPictureHeight = 1800;

// The folder of pictures, made on first use; the total of their bytes.
// Ten distinct photographs' worth of JPEG (noise over a gradient, encoded at
// quality 90: entropy-coded data as a camera writes it, headers included),
// each used by fifty slides.
const ShowPlan& Pictures(int64_t& totalBytes) {
  static int64_t total = 0;
  static const ShowPlan plan = [] {
    const std::string folder = Scratch() + "pictures/";
    std::filesystem::create_directories(folder);
    std::mt19937 bits(7);
    std::vector<std::string> paths;
    for (int p = 0; p < kDistinctPictures; ++p) {
      std::vector<unsigned char> rgb(size_t{kPictureWidth} * kPictureHeight * 3);
      for (size_t at = 0; at < rgb.size(); ++at)
        rgb[at] = static_cast<unsigned char>((at / 3 % kPictureWidth) * 128 / kPictureWidth +
                                             bits() % 128);
      const std::string picture = EncodeJpeg(rgb.data(), kPictureWidth, kPictureHeight, 90);
      paths.push_back(folder + "picture" + std::to_string(p + 1) + ".jpg");
      std::FILE* file = std::fopen(paths.back().c_str(), "wb");
      if (file == nullptr || std::fwrite(picture.data(), 1, picture.size(), file) != picture.size())
        abort();
      std::fclose(file);
    }
    ShowPlan made;
    for (int i = 0; i < kPictures; ++i) {
      made.slides.emplace_back().picture = paths[static_cast<size_t>(i % kDistinctPictures)];
      total += static_cast<int64_t>(std::filesystem::file_size(made.slides.back().picture));
    }
    return made;
  }();
  totalBytes = total;
  return plan;
}

// Untimed: removes the last run's output and waits until everything written
// so far has reached the disk.
void StartAfresh(benchmark::State& state, const std::string& out) {
  state.PauseTiming();
  std::filesystem::remove(out);
  ::sync();
  state.ResumeTiming();
}

void BM_PackShow(benchmark::State& state) {
  Env::Default().KeepFreedMemoryForReuse();  // as quillo-pack does
  int64_t bytes = 0;
  const ShowPlan& plan = Pictures(bytes);
  ShowStorage storage;
  storage.compression = static_cast<uint8_t>(state.range(0));
  const std::string out = Scratch() + "show.db";
  for (auto _ : state) {
    StartAfresh(state, out);
    WriteShow(plan, out, storage, false);
  }
  std::filesystem::remove(out);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PackShow)
    ->ArgName("compression")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void BM_SqliteBlobs(benchmark::State& state) {
  int64_t bytes = 0;
  const ShowPlan& plan = Pictures(bytes);
  const std::string out = Scratch() + "show.sqlite";
  for (auto _ : state) {
    StartAfresh(state, out);
    sqlite3* db = nullptr;
    if (sqlite3_open(out.c_str(), &db) != SQLITE_OK) abort();
    Exec(db, "CREATE TABLE slides(id INTEGER PRIMARY KEY, image BLOB); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO slides(image) VALUES(?)", -1, &insert, nullptr);
    for (const SlidePlan& slide : plan.slides) {
      const std::string picture = ReadWholeFile(slide.picture);
      sqlite3_bind_blob(insert, 1, picture.data(), static_cast<int>(picture.size()),
                        SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
  std::filesystem::remove(out);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SqliteBlobs)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace quillo::pack
