#include "brisa/container/ContainerLocation.h"

#include <cstring>
#include <vector>

#include "brisa/container/PartHeader.h"

namespace quillo {

namespace {

constexpr int64_t kChunkSize = 65535;
// A candidate is recognised by the first four bytes of the part magic before
// the full confirmation read.
constexpr int64_t kProbeSize = 4;
constexpr int64_t kConfirmSize = kPartHeaderSize + static_cast<int64_t>(kContainerMagic.size());

}  // namespace

bool ConfirmContainerAt(EngineFile& file, int64_t position) {
  const int64_t remembered = file.Position();
  bool confirmed = false;
  if (position >= 0 && file.Size() - position >= kConfirmSize &&
      file.Seek(position, SeekOrigin::Beginning) == position) {
    char bytes[kConfirmSize];
    confirmed =
        file.Read(bytes, kConfirmSize) == kConfirmSize && HasPartMagic({bytes, kPartHeaderSize}) &&
        std::memcmp(bytes + kPartHeaderSize, kContainerMagic.data(), kContainerMagic.size()) == 0;
  }
  file.SetPosition(remembered);
  return confirmed;
}

std::optional<int64_t> FindContainerStart(EngineFile& file) {
  std::optional<int64_t> found;
  std::vector<char> chunk(kChunkSize);
  const int64_t size = file.Size();
  // Consecutive chunks overlap by kProbeSize - 1 bytes, so every position whose
  // probe bytes lie in the file is tested exactly once, in increasing order.
  for (int64_t start = 0; !found && start <= size - kProbeSize;) {
    file.SetPosition(start);
    const int64_t n = file.Read(chunk.data(), kChunkSize);
    if (n < kProbeSize) break;
    const char* const begin = chunk.data();
    const char* const last = begin + (n - kProbeSize);  // the last candidate of this chunk
    for (const char* p = begin; !found && p <= last; ++p) {
      p = static_cast<const char*>(
          std::memchr(p, kPartMagic[0], static_cast<size_t>(last - p + 1)));
      if (p == nullptr) break;
      if (std::memcmp(p, kPartMagic.data(), kProbeSize) == 0 &&
          ConfirmContainerAt(file, start + (p - begin)))
        found = start + (p - begin);
    }
    start += n - (kProbeSize - 1);
  }
  file.SetPosition(0);
  return found;
}

}  // namespace quillo
