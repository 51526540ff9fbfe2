// Sharing between processes: each case holds a file open in a child process
// and tries a second open in this one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "TestFiles.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/PartChain.h"

namespace quillo {
namespace {

// A child process that runs open() and keeps what it opened until this object ends.
class OtherProcess {
 public:
  // Forks a child that runs open and sends "1" or "0" up one pipe. The parent blocks on that byte,
  // so Opened is settled when the constructor returns. The child then waits on the second pipe and
  // exits only when the parent closes its end, holding whatever open() opened until then.
  explicit OtherProcess(const std::function<bool()>& open) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const char result = open() ? '1' : '0';
      // The write result is discarded; if the write fails, the parent's read fails too and Opened
      // is false.
      static_cast<void>(::write(up[1], &result, 1) == 1);
      char ignored;
      static_cast<void>(::read(down[0], &ignored, 1));  // returns when the parent lets go
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char result = '0';
    // A failed read, for example when the child dies first, counts as not opened.
    opened_ = ::read(up[0], &result, 1) == 1 && result == '1';
    ::close(up[0]);
  }
  // Closing the release end makes the child's read return, so it exits and its locks end; waitpid
  // reaps it before the caller goes on.
  ~OtherProcess() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool Opened() const { return opened_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool opened_ = false;
};

struct Access {
  bool readOnly;
  bool exclusive;
};
constexpr Access kReader{true, false};
constexpr Access kWriter{false, false};
constexpr Access kExclusiveReader{true, true};
constexpr Access kExclusiveWriter{false, true};

// Opens path in a child process: the file object lives until the child ends.
OtherProcess Holding(const std::string& path, Access access) {
  // The lambda captures by reference but runs only inside the OtherProcess constructor, while path
  // and access are alive. The DiskFile is never deleted, so it stays open until the child exits.
  return OtherProcess([&] {
    return (new DiskFile(path, {.readOnly = access.readOnly, .exclusive = access.exclusive}))
        ->Open(false);
  });
}

TEST(FileLockTest, WritersExcludeWritersButNotReaders) {
  struct Case {
    const char* what;
    Access held;
    Access wanted;
    bool allowed;
  };
  // Two plain writers conflict, plain readers conflict with nothing plain, and an exclusive open
  // on either side blocks the other.
  const Case cases[] = {
      {"writer, then writer", kWriter, kWriter, false},
      {"writer, then reader", kWriter, kReader, true},
      {"reader, then writer", kReader, kWriter, true},
      {"reader, then reader", kReader, kReader, true},
      {"exclusive writer, then reader", kExclusiveWriter, kReader, false},
      {"exclusive reader, then reader", kExclusiveReader, kReader, false},
      {"reader, then exclusive writer", kReader, kExclusiveWriter, false},
      {"writer, then exclusive reader", kWriter, kExclusiveReader, false},
  };
  testing::TempDir dir;
  const std::string path = dir / "f";
  testing::WriteWholeFile(path, "content");
  // Each OtherProcess ends with its iteration, so the child's locks are gone before the next case.
  for (const Case& c : cases) {
    OtherProcess other = Holding(path, c.held);
    ASSERT_TRUE(other.Opened()) << c.what;
    DiskFile file(path, {.readOnly = c.wanted.readOnly, .exclusive = c.wanted.exclusive});
    EXPECT_EQ(file.Open(false), c.allowed) << c.what;
    if (!c.allowed) {
      EXPECT_EQ(file.OpenError(), "the file is in use by another process") << c.what;
    }
  }
  // Locks end with the process that held them.
  DiskFile file(path, {.exclusive = true});
  // With every child gone, even an exclusive open succeeds.
  EXPECT_TRUE(file.Open(false));
}

TEST(FileLockTest, ChangingAFlagReopensWithTheNewLocks) {
  testing::TempDir dir;
  const std::string path = dir / "f";
  testing::WriteWholeFile(path, "content");
  DiskFile file(path);
  ASSERT_TRUE(file.Open(false));
  file.SetPosition(3);
  // Each Holding temporary ends with its full expression, so its child lets go before the next
  // line; while this process holds the file for writing, another writer is refused.
  EXPECT_FALSE(Holding(path, kWriter).Opened());
  // Switching to read-only reopens the file but keeps it open at position 3, and now a writer
  // elsewhere gets in.
  file.SetReadOnly(true);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Position(), 3);
  EXPECT_TRUE(Holding(path, kWriter).Opened());
  // Going exclusive reopens again with the same position and shuts out even a reader.
  file.SetExclusive(true);
  EXPECT_EQ(file.Position(), 3);
  EXPECT_FALSE(Holding(path, kReader).Opened());
}

class ContainerLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The container is written once per test with 250 bytes; this PartChain goes out of scope at
    // the end of SetUp, before any test opens the container. Creating passes 380 as the last
    // argument, while later opens pass -1.
    PartChain file(path, false, false, false, 380);
    ASSERT_TRUE(file.Open(true, false));
    file.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
  }
  OtherProcess WriterElsewhere() {
    // The child opens the container for writing and keeps it open until the returned object ends.
    return OtherProcess(
        [&] { return (new PartChain(path, false, false, false, -1))->Open(false, false); });
  }

  testing::TempDir dir;
  const std::string path = dir / "c";
  const std::string content = std::string(150, 'a') + std::string(100, 'b');
};

TEST_F(ContainerLockTest, OneWriterAtATimeWhileReadersRead) {
  OtherProcess writer = WriterElsewhere();
  ASSERT_TRUE(writer.Opened());
  PartChain second(path, false, false, false, -1);
  // A second writer fails and its reason names the other process, while a reader still opens and
  // reads all 250 bytes.
  EXPECT_FALSE(second.Open(false, false));
  EXPECT_NE(second.FailureReason().find("in use by another process"), std::string::npos);
  PartChain reader(path, true, false, false, -1);
  ASSERT_TRUE(reader.Open(false, false)) << reader.FailureReason();
  std::string bytes(250, '\0');
  reader.ReadBuffer(bytes.data(), 250);
  EXPECT_EQ(bytes, content);
}

TEST_F(ContainerLockTest, CreatingLeavesAContainerInUseIntact) {
  const std::string before = testing::ReadWholeFile(path);
  OtherProcess writer = WriterElsewhere();
  ASSERT_TRUE(writer.Opened());
  PartChain creator(path, false, true, false, 380);
  // Creating over a container that a writer elsewhere holds must fail and leave its bytes as they
  // were.
  EXPECT_FALSE(creator.Open(true, false));
  EXPECT_EQ(testing::ReadWholeFile(path), before);
  // A file named with "1" appended to the path is expected to exist afterwards.
  EXPECT_TRUE(std::filesystem::exists(path + "1"));
}

}  // namespace
}  // namespace quillo
