// Packing a show of 500 pictures of 3 MB with quillo-pack's writer
// (compression 0 and 1), beside copying the same files into a SQLite blob
// table. The pictures are incompressible bytes in a JPEG wrapper, made once
// in the scratch directory; every run reads them from there (the page cache)
// and writes a new database, after everything written before has reached the
// disk, so that no run pays for another's writing back.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "../ScratchDirectory.h"
#include "InputFiles.h"
#include "ShowWriter.h"
#include "app/DemoShow.h"

namespace quillo::pack {
namespace {

using bench::Scratch;

constexpr int kPictures = 500;
constexpr size_t kPictureBytes = 3 << 20;

// The folder of pictures, made on first use; the total of their bytes.
const ShowPlan& Pictures(int64_t& totalBytes) {
  static int64_t total = 0;
  static const ShowPlan plan = [] {
    const std::string folder = Scratch() + "pictures/";
    std::filesystem::create_directories(folder);
    // A real JPEG header (its size comes from there), then random bytes.
    std::string header = MakeDemoPicture(64, 48, 0);
    header.resize(header.size() - 2);  // without its end-of-image marker
    std::mt19937_64 bits(7);
    ShowPlan made;
    for (int i = 0; i < kPictures; ++i) {
      std::string picture = header;
      picture.resize(kPictureBytes - 2);
      for (size_t at = header.size(); at + 8 <= picture.size(); at += 8) {
        const uint64_t word = bits();
        std::memcpy(&picture[at], &word, 8);
      }
      picture += "\xFF\xD9";
      const std::string path = folder + "picture" + std::to_string(i + 1) + ".jpg";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr || std::fwrite(picture.data(), 1, picture.size(), file) != picture.size())
        abort();
      std::fclose(file);
      made.slides.emplace_back().picture = path;
      total += static_cast<int64_t>(picture.size());
    }
    return made;
  }();
  totalBytes = total;
  return plan;
}

void BM_PackShow(benchmark::State& state) {
  KeepFreedMemoryForReuse();  // as quillo-pack does
  int64_t bytes = 0;
  const ShowPlan& plan = Pictures(bytes);
  ShowStorage storage;
  storage.compression = static_cast<uint8_t>(state.range(0));
  const std::string out = Scratch() + "show.db";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out);
    ::sync();
    state.ResumeTiming();
    WriteShow(plan, out, storage);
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
    state.PauseTiming();
    std::filesystem::remove(out);
    ::sync();
    state.ResumeTiming();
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
