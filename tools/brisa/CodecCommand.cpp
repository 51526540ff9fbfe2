// brisa codec compress|decompress --mode M [--size N]: standard input to
// standard output through the buffer compression front end.

#include <memory>
#include <optional>

#include "Commands.h"
#include "StandardStreams.h"
#include "base/Exception.h"
#include "codecs/Compression.h"

namespace quillo::brisa {
namespace {

// CLI11 limits mode to 0..3 before an action runs. size holds a value only when --size was given.
struct CodecOptions {
  int mode = 0;
  std::optional<int64_t> size;
};

void Compress(const CodecOptions& options) {
  const std::string input = ReadStandardInput();
  std::string output;
  // Any failure reported by the front end becomes an exception that names the mode.
  if (!koCompressBuffer(input.data(), input.size(), output, static_cast<uint8_t>(options.mode)))
    throw Exception("cannot compress the input in mode " + std::to_string(options.mode));
  WriteStandardOutput(output);
}

// Without --size the input length is the first guess of the plain size; mode 1
// grows its buffer as needed.
void Decompress(const CodecOptions& options) {
  const std::string input = ReadStandardInput();
  // size goes in as the first guess of the plain size and is read back after the call as the size
  // produced. With no --size, 1000 input bytes give a guess of 1000.
  int64_t size = options.size.value_or(static_cast<int64_t>(input.size()));
  std::string output;
  if (!koDecompressBuffer(input.data(), input.size(), output, static_cast<uint8_t>(options.mode),
                          size))
    throw Exception("cannot decompress the input in mode " + std::to_string(options.mode));
  // Only checked with --size: --size 4096 with a 4000-byte result fails. Without it, any size is
  // accepted.
  if (options.size && size != *options.size)
    throw Exception("the input decompresses to " + std::to_string(size) + " bytes, not " +
                    std::to_string(*options.size));
  WriteStandardOutput(output);
}

}  // namespace

void AddCodecCommand(CLI::App& tool) {
  CLI::App* codec =
      tool.add_subcommand("codec", "Compress or decompress standard input to standard output");
  // Exactly one of compress or decompress must follow codec.
  codec->require_subcommand(1);
  // Both sub-commands share one options object, which is fine because only one of them runs per
  // invocation.
  auto options = std::make_shared<CodecOptions>();
  // addMode is called only while this function runs, so capturing options by reference is enough.
  // The callbacks copy the shared_ptr instead.
  const auto addMode = [&](CLI::App* command) {
    command->add_option("--mode", options->mode, "0 none, 1 zlib, 2 and 3 PPMd")
        ->required()
        ->check(CLI::Range(0, 3));
  };

  CLI::App* compress = codec->add_subcommand("compress", "Compress standard input");
  addMode(compress);
  compress->callback([options] { Compress(*options); });

  CLI::App* decompress = codec->add_subcommand("decompress", "Decompress standard input");
  addMode(decompress);
  decompress
      ->add_option("--size", options->size,
                   "The expected plain size in bytes; a different result is an error")
      ->check(CLI::PositiveNumber);
  decompress->callback([options] { Decompress(*options); });
}

}  // namespace quillo::brisa
