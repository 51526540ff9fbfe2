/*
 * Turns one fuzz input into a container file on disk, in a scratch directory private to the
 * process. WriteContainerFile builds the bytes with ContainerFile, makes sure the directory exists
 * and writes them as c.bsfs. RemoveContainerFile deletes the whole directory, so each input needs
 * a fresh WriteContainerFile call before the next open.
 */
#include "FuzzContainerFile.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/LittleEndian.h"
#include "brisa/container/ContainerHeader.h"
#include "brisa/container/PartHeader.h"
#include "codecs/Checksums.h"

namespace quillo::fuzzing {

namespace {

std::string ContainerFile(const uint8_t* data, size_t size) {
  // An empty input gives an empty file.
  if (size == 0) return {};
  const uint8_t mode = data[0];
  std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 1) == 0) return stream;
  // The checksum is only fixed when the stream holds a whole container header; the Xor32Words of
  // bytes 12 up to the header end is stored at offset 8.
  if ((mode & 2) != 0 && stream.size() >= static_cast<size_t>(kContainerHeaderSize))
    StoreLE<uint32_t>(stream.data() + 8, Xor32Words(stream.data() + 12, kContainerHeaderSize - 12));
  // The part header is encoded into kPartHeaderSize zero bytes placed in front of the stream.
  std::string file(kPartHeaderSize, '\0');
  TPartHeader{INT64_MAX - 1, ""}.Encode(file.data());
  return file + stream;
}

}  // namespace

const std::filesystem::path& ScratchDirectory() {
  // The lambda runs once per process; mkdtemp fills in the XXXXXX in place, and a failure aborts,
  // since no input could be written.
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    return std::filesystem::path(pattern);
  }();
  return directory;
}

std::string WriteContainerFile(const uint8_t* data, size_t size) {
  const std::string file = ContainerFile(data, size);
  // The previous input's RemoveContainerFile deleted the directory, so it is made again here; this
  // does nothing when it already exists.
  std::filesystem::create_directory(ScratchDirectory());
  const std::string path = (ScratchDirectory() / "c.bsfs").string();
  std::ofstream(path, std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  return path;
}

void RemoveContainerFile() {
  std::filesystem::remove_all(ScratchDirectory());
}

}  // namespace quillo::fuzzing
