#pragma once
// Runs a SlideReader on a worker thread of its own, so that the window's
// thread never waits on the engine or a decoder: reading, decrypting,
// decompressing and decoding happen there, one slide ahead of the window.
// Each result is handed to the window's thread through `post`.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "show/SlideReader.h"

namespace quillo {

class ISlideSource {
 public:
  using HeadReady = std::function<void(ShowHead)>;
  // None: the show has no more slides.
  using SlideReady = std::function<void(std::optional<LoadedSlide>)>;

  virtual ~ISlideSource() = default;
  // Reads record 1, then the first slide; each result reaches its handler
  // on the window's thread.
  virtual void Start(HeadReady head, SlideReady slide) = 0;
  // Reads the slide after the last one delivered.
  virtual void ReadNext() = 0;
};

// Reads at once, on the caller's thread (tests of the window's logic).
class InlineSlideSource : public ISlideSource {
 public:
  explicit InlineSlideSource(SlideReader& reader) : reader_(reader) {}
  void Start(HeadReady head, SlideReady slide) override;
  void ReadNext() override { slide_(reader_.ReadSlide()); }

 private:
  SlideReader& reader_;
  SlideReady slide_;
};

class SlideReaderThread : public ISlideSource {
 public:
  using Post = std::function<void(std::function<void()>)>;

  SlideReaderThread(SlideReader& reader, Post post);
  ~SlideReaderThread() override;  // Stop, then waits for the read under way
  void Start(HeadReady head, SlideReady slide) override;
  void ReadNext() override;

  // Asks the worker to stop after the read under way; true when it is idle
  // within `wait` (a long decode cannot be interrupted).
  bool StopWithin(std::chrono::milliseconds wait);

 private:
  void Run();

  SlideReader& reader_;
  Post post_;
  HeadReady head_;
  SlideReady slide_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool headWanted_ = false, stopping_ = false, busy_ = false;
  int slidesWanted_ = 0;
  std::thread worker_;
};

}  // namespace quillo
