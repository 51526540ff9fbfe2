#pragma once
// Runs a SlideReader on a worker thread of its own, so that the window's
// thread never waits on the engine or a decoder: reading, decrypting,
// decompressing and decoding happen there, ahead of the window. Each result
// is handed to the window's thread through `post`.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "show/SlideReader.h"

namespace quillo {

class ISlideSource {
 public:
  struct Handlers {
    std::function<void(ShowHead)> head;
    std::function<void(SlideRead)> slide;
    std::function<void(int count)> count;
  };

  virtual ~ISlideSource() = default;
  // Reads record 1, then slide 1 (or, with countFirst, counts the slides);
  // each result reaches its handler on the window's thread.
  virtual void Start(Handlers handlers, bool countFirst) = 0;
  // Reads slide number; asks are answered in order.
  virtual void Read(int number) = 0;
  // Counts the slides.
  virtual void Count() = 0;
};

// Reads at once, on the caller's thread (tests of the window's logic).
class InlineSlideSource : public ISlideSource {
 public:
  explicit InlineSlideSource(SlideReader& reader) : reader_(reader) {}
  void Start(Handlers handlers, bool countFirst) override;
  void Read(int number) override { handlers_.slide(reader_.ReadSlide(number)); }
  void Count() override { handlers_.count(reader_.CountSlides()); }

 private:
  SlideReader& reader_;
  Handlers handlers_;
};

class SlideReaderThread : public ISlideSource {
 public:
  using Post = std::function<void(std::function<void()>)>;

  SlideReaderThread(SlideReader& reader, Post post);
  ~SlideReaderThread() override;  // Stop, then waits for the read under way
  void Start(Handlers handlers, bool countFirst) override;
  void Read(int number) override { Ask(number); }
  void Count() override { Ask(kCount); }

  // Asks the worker to stop after the read under way; true when it is idle
  // within `wait` (a long decode cannot be interrupted).
  bool StopWithin(std::chrono::milliseconds wait);

 private:
  // The jobs besides slide numbers.
  static constexpr int kHead = 0, kCount = -1;

  void Ask(int job);
  void Run();

  SlideReader& reader_;
  Post post_;
  Handlers handlers_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<int> jobs_;
  bool stopping_ = false, busy_ = false;
  std::thread worker_;
};

}  // namespace quillo
