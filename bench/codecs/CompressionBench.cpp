// Compression of blob values on two corpora: English text and a JPEG
// picture. Modes 2 and 3 (PPMd) beside zlib at levels 1 and 9, each way,
// with the output size as a fraction of the input ("ratio"); the raw PPM
// coder of mode 3 on one model kept by the benchmark (codec 13), which the
// front end should match now that it keeps its models; and 100 values of
// 4 KB each, one call a value, as a show's small values are packed.
// The text corpus is read from the file named by QUILLO_BENCH_TEXT (without
// it the text cases are skipped); the picture is generated.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codecs/Compression.h"
#include "codecs/PpmdStream.h"

namespace quillo {
namespace {

std::string TextCorpus() {
  const char* path = std::getenv("QUILLO_BENCH_TEXT");
  if (!path) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 1280 x 960 photo-like picture (shaded shapes with sensor noise) at
// quality 90.
std::string JpegCorpus() {
  const int width = 1280, height = 960;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 6.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double wave = std::sin(x * 0.013) * std::cos(y * 0.021);
      const bool disc = std::hypot(x - 500.0, y - 420.0) < 260.0;
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      for (int c = 0; c < 3; ++c) {
        const double base = disc ? 200 - 60 * c + 30 * wave : 60 + 40 * c + 50 * wave + y * 0.05;
        p[c] = static_cast<unsigned char>(std::clamp(base + noise(random), 0.0, 255.0));
      }
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
  std::string out(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

const std::string& Corpus(int which) {
  static const std::string text = TextCorpus(), jpeg = JpegCorpus();
  return which == 0 ? text : jpeg;
}

constexpr int kRawMode3 = 13;

// The mode-3 coder without the front end: one stream of order 16 and 50 MiB
// (the corpora fit one chunk) on a model kept across calls.
ppmd::Model& RawModel() {
  static ppmd::Model model;
  return model;
}

std::string RawPack(const std::string& plain) {
  std::string out(plain.size() + plain.size() / 20 + 50, '\0');
  out.resize(ppmd::EncodeStream(RawModel(), 16, 50, reinterpret_cast<const uint8_t*>(plain.data()),
                                plain.size(), reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

std::string RawUnpack(const std::string& packed, size_t plainSize) {
  std::string out;
  ppmd::DecodeStream(RawModel(), reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                     out, plainSize);
  return out;
}

// Codec 2 and 3 are the front end's PPMd modes; 13 the raw coder of mode 3;
// 101 and 109 zlib levels 1 and 9.
std::string Pack(const std::string& plain, int codec) {
  std::string out;
  if (codec == kRawMode3) return RawPack(plain);
  if (codec < 100) {
    koCompressBuffer(plain.data(), plain.size(), out, static_cast<uint8_t>(codec));
    return out;
  }
  uLongf size = compressBound(plain.size());
  out.resize(size);
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), codec - 100);
  out.resize(size);
  return out;
}

std::string Unpack(const std::string& packed, size_t plainSize, int codec) {
  std::string out;
  if (codec == kRawMode3) return RawUnpack(packed, plainSize);
  if (codec < 100) {
    int64_t size = static_cast<int64_t>(plainSize);
    koDecompressBuffer(packed.data(), packed.size(), out, static_cast<uint8_t>(codec), size);
    return out;
  }
  uLongf size = plainSize;
  out.resize(size);
  uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(packed.data()), packed.size());
  out.resize(size);
  return out;
}

// Google Benchmark shows bytes_per_second in binary units (MiB/s); "MB" is
// the same rate in millions of bytes a second, the unit our targets use.
void Report(benchmark::State& state, size_t plainSize, size_t packedSize) {
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(plainSize);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(plainSize);
}

// Arguments: corpus (0 text, 1 JPEG), codec.
void BM_Compress(benchmark::State& state) {
  const std::string& plain = Corpus(static_cast<int>(state.range(0)));
  if (plain.empty()) return state.SkipWithError("set QUILLO_BENCH_TEXT to a text file");
  std::string packed;
  for (auto _ : state)
    benchmark::DoNotOptimize(packed = Pack(plain, static_cast<int>(state.range(1))));
  Report(state, plain.size(), packed.size());
}

void BM_Decompress(benchmark::State& state) {
  const std::string& plain = Corpus(static_cast<int>(state.range(0)));
  if (plain.empty()) return state.SkipWithError("set QUILLO_BENCH_TEXT to a text file");
  const int codec = static_cast<int>(state.range(1));
  const std::string packed = Pack(plain, codec);
  std::string out;
  for (auto _ : state) benchmark::DoNotOptimize(out = Unpack(packed, plain.size(), codec));
  if (out != plain) return state.SkipWithError("the round trip changed the bytes");
  Report(state, plain.size(), packed.size());
}

// The first 100 slices of 4 KB of a corpus.
std::vector<std::string> SmallValues(const std::string& corpus) {
  constexpr size_t kCount = 100, kSize = 4096;
  std::vector<std::string> values;
  for (size_t i = 0; i < kCount && (i + 1) * kSize <= corpus.size(); ++i)
    values.push_back(corpus.substr(i * kSize, kSize));
  return values;
}

void BM_CompressSmallValues(benchmark::State& state) {
  const auto values = SmallValues(Corpus(static_cast<int>(state.range(0))));
  if (values.empty()) return state.SkipWithError("set QUILLO_BENCH_TEXT to a text file");
  size_t packedSize = 0;
  for (auto _ : state) {
    packedSize = 0;
    for (const std::string& value : values)
      packedSize += Pack(value, static_cast<int>(state.range(1))).size();
  }
  Report(state, values.size() * values[0].size(), packedSize);
}

void BM_DecompressSmallValues(benchmark::State& state) {
  const auto values = SmallValues(Corpus(static_cast<int>(state.range(0))));
  if (values.empty()) return state.SkipWithError("set QUILLO_BENCH_TEXT to a text file");
  const int codec = static_cast<int>(state.range(1));
  std::vector<std::string> packed;
  size_t packedSize = 0;
  for (const std::string& value : values) {
    packed.push_back(Pack(value, codec));
    packedSize += packed.back().size();
  }
  bool same = true;
  for (auto _ : state)
    for (size_t i = 0; i < values.size(); ++i)
      same &= Unpack(packed[i], values[i].size(), codec) == values[i];
  if (!same) return state.SkipWithError("the round trip changed the bytes");
  Report(state, values.size() * values[0].size(), packedSize);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"corpus", "codec"})->Unit(benchmark::kMillisecond);
  for (int corpus : {0, 1})
    for (int codec : {2, 3, kRawMode3, 101, 109}) b->Args({corpus, codec});
}

void SmallValueCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"corpus", "codec"})->Unit(benchmark::kMillisecond);
  for (int codec : {2, 3, 101}) b->Args({0, codec});
}

BENCHMARK(BM_Compress)->Apply(Cases);
BENCHMARK(BM_Decompress)->Apply(Cases);
BENCHMARK(BM_CompressSmallValues)->Apply(SmallValueCases);
BENCHMARK(BM_DecompressSmallValues)->Apply(SmallValueCases);

}  // namespace
}  // namespace quillo
