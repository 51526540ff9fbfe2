/*
 * Feeds a SlideReader's results to the window in two ways: InlineSlideSource reads on the caller's
 * thread, and SlideReaderThread queues jobs for one worker. A job is a slide number, kHead for
 * record 1 or kCount. The worker takes jobs in order under lock_, reads with the lock released and
 * posts each result to the window's thread. busy_ marks a read under way so that StopWithin can
 * wait for it.
 */
#include "app/SlideReaderThread.h"

#include <utility>

namespace quillo {

void InlineSlideSource::Start(Handlers handlers, bool countFirst) {
  handlers_ = std::move(handlers);
  handlers_.head(reader_.ReadHead());
  if (countFirst)
    Count();
  else
    Read(1);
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

void SlideReaderThread::Start(Handlers handlers, bool countFirst) {
  handlers_ = std::move(handlers);
  {
    std::lock_guard guard(lock_);
    // Queued before the worker starts, so its first wait finds them.
    jobs_ = {kHead, countFirst ? kCount : 1};
  }
  worker_ = std::thread([this] { Run(); });
}

void SlideReaderThread::Ask(int job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(job);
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
    changed_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
    // Jobs still queued are left unread.
    if (stopping_) return;
    const int job = jobs_.front();
    jobs_.pop_front();
    busy_ = true;
    guard.unlock();
    if (job == kHead) {
      // The read happens here on the worker; only the handler call is posted.
      post_([this, head = reader_.ReadHead()]() mutable { handlers_.head(std::move(head)); });
    } else if (job == kCount) {
      post_([this, count = reader_.CountSlides()] { handlers_.count(count); });
    } else {
      post_([this, read = reader_.ReadSlide(job)]() mutable { handlers_.slide(std::move(read)); });
    }
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillo
