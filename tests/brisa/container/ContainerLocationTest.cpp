/*
 * Tests how FindContainerStart scans a file for the offset of the first container and how
 * ConfirmContainerAt checks one given offset. Each file is built in memory from filler bytes plus
 * copies of a container fixture. The cases cover a container at offset 0, hosts whose lengths sit
 * around the 65,535-byte boundaries, false matches before the real one, and files that end before
 * the 288 bytes a candidate needs. FindContainerStart leaves the position at 0 whatever it was
 * before, while ConfirmContainerAt leaves the position unchanged.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "brisa/container/ContainerLocation.h"
#include "brisa/container/MemoryFile.h"

namespace quillo {
namespace {

// The start of a new container: its part header and the container header.
const std::string kContainer = testing::ContainerFixture("h_empty.bsfs");

// Host bytes that hold no part magic.
std::string Host(size_t length) {
  std::string host(length, '\0');
  // The filler repeats lowercase 'a' to 'w' with period 23, so byte 23 is 'a' again; no zero byte
  // and no uppercase byte is ever written.
  for (size_t i = 0; i < length; ++i) host[i] = static_cast<char>('a' + i % 23);
  return host;
}

// Holds a MemoryFile that has been opened, filled with the given bytes and rewound to 0, so every
// search starts from the first byte.
class InMemory {
 public:
  explicit InMemory(const std::string& bytes) : file_("host", FileRole::Part) {
    file_.Open(true);
    file_.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    file_.SetPosition(0);
  }
  // Dereferencing gives the wrapped file so it can be passed where a MemoryFile& is expected; the
  // file lives only as long as this object.
  MemoryFile& operator*() { return file_; }

 private:
  MemoryFile file_;
};

TEST(ContainerLocationTest, FindsAContainerAtTheStart) {
  InMemory file(kContainer);
  EXPECT_EQ(FindContainerStart(*file), 0);
}

TEST(ContainerLocationTest, FindsAContainerAppendedToHostsOfAnyLength) {
  // 65532 to 65534 put the probe bytes across the first 65,535-byte boundary,
  // 131067 to 131069 across the second one.
  for (size_t hostLength : {1, 1000, 65531, 65532, 65533, 65534, 65535, 65536, 131067, 131068,
                            131069, 131070, 200000}) {
    InMemory file(Host(hostLength) + kContainer);
    (*file).SetPosition(17);
    // The expected offset equals the filler length because the fixture starts right after it, and
    // the position 17 set above must not shift the result.
    EXPECT_EQ(FindContainerStart(*file), static_cast<int64_t>(hostLength)) << hostLength;
    // After the search the position is 0, not the 17 set before it.
    EXPECT_EQ((*file).Position(), 0);
  }
}

TEST(ContainerLocationTest, SkipsFalseMagicsAndTakesTheFirstMatch) {
  std::string notConfirmed = kContainer;
  // Offset 280 lies inside the 288 bytes a candidate needs, so this copy keeps its part header but
  // fails confirmation.
  notConfirmed.replace(280, 8, "KOSFSSGX");  // no container magic after the part header
  // Byte runs that begin like the fixture's header but break off before a full match.
  const std::string partial = "KOMVxxxx" + std::string("KOMVHFS") + "K";
  // 70000 filler bytes put the false matches past the first 65,535-byte boundary.
  const std::string host = Host(70000) + partial + notConfirmed + Host(100);
  const std::string bytes = host + kContainer + Host(10) + kContainer;
  InMemory file(bytes);
  // Expected is the first intact copy, right after the broken copy and 100 filler bytes; the
  // second intact copy further on is ignored.
  EXPECT_EQ(FindContainerStart(*file), static_cast<int64_t>(host.size()));
}

TEST(ContainerLocationTest, NeedsTheFull288BytesAfterACandidate) {
  const std::string host = Host(500);
  // With exactly 288 bytes after offset 500 the candidate counts; one byte fewer and neither
  // function accepts it.
  InMemory justEnough(host + kContainer.substr(0, 288));
  EXPECT_EQ(FindContainerStart(*justEnough), 500);
  EXPECT_TRUE(ConfirmContainerAt(*justEnough, 500));
  InMemory tooShort(host + kContainer.substr(0, 287));
  EXPECT_EQ(FindContainerStart(*tooShort), std::nullopt);
  EXPECT_FALSE(ConfirmContainerAt(*tooShort, 500));
  // A file of filler alone gives nullopt, not an offset.
  InMemory nothing(host);
  EXPECT_EQ(FindContainerStart(*nothing), std::nullopt);
}

TEST(ContainerLocationTest, ConfirmationKeepsThePosition) {
  InMemory file(Host(40) + kContainer);
  (*file).SetPosition(33);
  // Offset 40 is the real start; 41 is one byte into it and -1 is before the file, so both fail.
  EXPECT_TRUE(ConfirmContainerAt(*file, 40));
  EXPECT_FALSE(ConfirmContainerAt(*file, 41));
  EXPECT_FALSE(ConfirmContainerAt(*file, -1));
  // The position is still 33 after all three calls, whether they succeeded or failed.
  EXPECT_EQ((*file).Position(), 33);
}

}  // namespace
}  // namespace quillo
