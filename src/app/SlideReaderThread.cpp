#include "app/SlideReaderThread.h"

#include <utility>

namespace quillo {

void InlineSlideSource::Start(HeadReady head, SlideReady slide) {
  slide_ = std::move(slide);
  head(reader_.ReadHead());
  ReadNext();
}

SlideReaderThread::SlideReaderThread(SlideReader& reader, Post post)
    : reader_(reader), post_(std::move(post)) {}

SlideReaderThread::~SlideReaderThread() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SlideReaderThread::Start(HeadReady head, SlideReady slide) {
  head_ = std::move(head);
  slide_ = std::move(slide);
  {
    std::lock_guard guard(lock_);
    headWanted_ = true;
    slidesWanted_ = 1;
  }
  worker_ = std::thread([this] { Run(); });
}

void SlideReaderThread::ReadNext() {
  {
    std::lock_guard guard(lock_);
    ++slidesWanted_;
  }
  changed_.notify_all();
}

bool SlideReaderThread::StopWithin(std::chrono::milliseconds wait) {
  std::unique_lock guard(lock_);
  stopping_ = true;
  changed_.notify_all();
  return changed_.wait_for(guard, wait, [this] { return !busy_; });
}

void SlideReaderThread::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stopping_ || headWanted_ || slidesWanted_ > 0; });
    if (stopping_) return;
    const bool head = std::exchange(headWanted_, false);
    if (!head) --slidesWanted_;
    busy_ = true;
    guard.unlock();
    if (head) {
      post_([this, h = reader_.ReadHead()]() mutable { head_(std::move(h)); });
    } else {
      post_([this, s = reader_.ReadSlide()]() mutable { slide_(std::move(s)); });
    }
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillo
