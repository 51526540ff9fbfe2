// 64 MiB written and read back through a container (plain and encrypted),
// beside the same bytes through a plain file on the same disk and through a
// SQLite database holding them as one blob (incremental blob I/O). Every
// program works in 64 KiB calls. Run from a Release build; the read ratios
// are container / plain file and container / SQLite bytes per second.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ScratchDirectory.h"
#include "brisa/container/ContainerFileSystem.h"

namespace {

using namespace quillo;

// 1024 calls of 64 KiB make up each pass's 64 MiB.
constexpr int64_t kTotal = 64 << 20;
constexpr int kChunk = 64 << 10;

using quillo::bench::Scratch;

// One 64 KiB pattern, built once with byte i set to i*31+7 kept to eight bits, is what every
// program writes.
const std::vector<char>& Chunk() {
  static const std::vector<char> chunk = [] {
    std::vector<char> bytes(kChunk);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
  }();
  return chunk;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kTotal);
}

// ---- container

std::string ContainerPath(bool encrypted) {
  // Plain and encrypted containers have separate files, so each read finds the file its own write
  // left.
  return Scratch() + (encrypted ? "encrypted.bsfs" : "plain.bsfs");
}

// The write side passes kCreateMode to make a new container and the read side 0 to open the
// existing one; the plain container gets an empty password.
std::unique_ptr<ContainerFileSystem> OpenContainer(bool encrypted, uint32_t mode) {
  return std::make_unique<ContainerFileSystem>(
      ContainerPath(encrypted),
      ContainerOptions{.mode = mode, .password = encrypted ? "bench password" : ""});
}

void ContainerWrite(benchmark::State& state, bool encrypted) {
  for (auto _ : state) {
    // Removed first, so every pass builds a container from nothing rather than writing over the
    // last one.
    std::filesystem::remove(ContainerPath(encrypted));
    auto fs = OpenContainer(encrypted, TPageFileManager::kCreateMode);
    const int32_t h = fs->FileOpen("data.bin", TPageFileManager::kCreateMode);
    for (int64_t done = 0; done < kTotal; done += kChunk)
      if (fs->FileWrite(h, Chunk().data(), kChunk) != kChunk) state.SkipWithError("write failed");
    // Closing inside the loop keeps each pass's close in its time.
    fs->FileClose(h);
  }
  Report(state);
}

void ContainerRead(benchmark::State& state, bool encrypted) {
  // Reads only what a write benchmark left; registration puts each write before its read, so a
  // full run has the file.
  if (!std::filesystem::exists(ContainerPath(encrypted))) {
    state.SkipWithError("run the write benchmark first");
    return;
  }
  // Opened once, untimed; each pass reopens only data.bin inside it and reads from its start.
  auto fs = OpenContainer(encrypted, 0);
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    const int32_t h = fs->FileOpen("data.bin", 0);
    for (int64_t done = 0; done < kTotal; done += kChunk)
      if (fs->FileRead(h, buffer.data(), kChunk) != kChunk) state.SkipWithError("read failed");
    fs->FileClose(h);
    benchmark::DoNotOptimize(buffer.data());
  }
  Report(state);
}

void BM_ContainerPlainWrite(benchmark::State& s) {
  ContainerWrite(s, false);
}
void BM_ContainerPlainRead(benchmark::State& s) {
  ContainerRead(s, false);
}
void BM_ContainerEncryptedWrite(benchmark::State& s) {
  ContainerWrite(s, true);
}
void BM_ContainerEncryptedRead(benchmark::State& s) {
  ContainerRead(s, true);
}

// ---- plain file

void BM_PlainFileWrite(benchmark::State& state) {
  for (auto _ : state) {
    // Mode wb truncates, so each pass writes into an empty file without a separate remove.
    std::FILE* f = std::fopen((Scratch() + "plain.bin").c_str(), "wb");
    for (int64_t done = 0; done < kTotal; done += kChunk) std::fwrite(Chunk().data(), 1, kChunk, f);
    std::fclose(f);
  }
  Report(state);
}

void BM_PlainFileRead(benchmark::State& state) {
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    std::FILE* f = std::fopen((Scratch() + "plain.bin").c_str(), "rb");
    // break ends the loop, so a missing file gives one skipped pass rather than one per iteration.
    if (f == nullptr) {
      state.SkipWithError("run the write benchmark first");
      break;
    }
    for (int64_t done = 0; done < kTotal; done += kChunk)
      if (std::fread(buffer.data(), 1, kChunk, f) != static_cast<size_t>(kChunk))
        state.SkipWithError("read failed");
    std::fclose(f);
    benchmark::DoNotOptimize(buffer.data());
  }
  Report(state);
}

// ---- SQLite blob

sqlite3* OpenSqlite() {
  sqlite3* db = nullptr;
  // The open result is not checked; a missing file is created.
  sqlite3_open((Scratch() + "blob.sqlite").c_str(), &db);
  return db;
}

void BM_SqliteBlobWrite(benchmark::State& state) {
  for (auto _ : state) {
    // Removed so each pass creates the database, table and blob from scratch.
    std::filesystem::remove(Scratch() + "blob.sqlite");
    sqlite3* db = OpenSqlite();
    // zeroblob(67108864) reserves exactly kTotal bytes in row 1, because incremental blob writes
    // cannot change a blob's size.
    sqlite3_exec(db, "CREATE TABLE t(b BLOB); INSERT INTO t VALUES(zeroblob(67108864));", nullptr,
                 nullptr, nullptr);
    sqlite3_blob* blob = nullptr;
    // Row 1, opened with flag 1 for writing; on failure blob stays null and the guard below skips
    // the writes.
    if (sqlite3_blob_open(db, "main", "t", "b", 1, 1, &blob) != SQLITE_OK)
      state.SkipWithError("blob open failed");
    // Each chunk lands at offset done, which fits in an int since 64 MiB is far below 2^31.
    for (int64_t done = 0; blob && done < kTotal; done += kChunk)
      sqlite3_blob_write(blob, Chunk().data(), kChunk, static_cast<int>(done));
    sqlite3_blob_close(blob);
    sqlite3_close(db);
  }
  Report(state);
}

void BM_SqliteBlobRead(benchmark::State& state) {
  if (!std::filesystem::exists(Scratch() + "blob.sqlite")) {
    state.SkipWithError("run the write benchmark first");
    return;
  }
  // The database is opened once, untimed; each pass opens only a read-only blob handle (flag 0) on
  // row 1.
  sqlite3* db = OpenSqlite();
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "t", "b", 1, 0, &blob) != SQLITE_OK)
      state.SkipWithError("blob open failed");
    for (int64_t done = 0; blob && done < kTotal; done += kChunk)
      if (sqlite3_blob_read(blob, buffer.data(), kChunk, static_cast<int>(done)) != SQLITE_OK)
        state.SkipWithError("read failed");
    sqlite3_blob_close(blob);
    benchmark::DoNotOptimize(buffer.data());
  }
  sqlite3_close(db);
  Report(state);
}

// Writes come first: each read reads what its write left.
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ContainerPlainRead)->Unit(benchmark::kMillisecond);
// The encrypted container's write runs a single pass; the other writes run two, and the reads as
// many as the library chooses.
BENCHMARK(BM_ContainerEncryptedWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContainerEncryptedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteBlobWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteBlobRead)->Unit(benchmark::kMillisecond);

}  // namespace
