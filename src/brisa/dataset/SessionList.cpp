/*
 * Keeps the registry of sessions under listLock_, makes the default session in the constructor,
 * and hands out auto-name numbers from a vector of used slots. Sessions add and remove themselves;
 * the destructor deactivates them all and unlinks those left.
 */
#include "brisa/dataset/SessionList.h"

#include <algorithm>

#include "base/TextCase.h"
#include "brisa/dataset/Session.h"
#include "brisa/tables/EngineError.h"

namespace quillo {

TBrisaSessionList::TBrisaSessionList(std::recursive_mutex& sessionLock)
    : sessionLock_(sessionLock) {
  // sessions_ is empty here, so Add marks this session the default; it is named because Activate
  // raises without a name.
  default_.reset(new TBrisaSession(*this, nullptr));
  default_->SetSessionName("Default");
}

TBrisaSessionList::~TBrisaSessionList() {
  // SetActive runs on a copy outside listLock_, so nothing done while deactivating can deadlock on
  // the non-recursive lock.
  std::vector<TBrisaSession*> sessions;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    sessions = sessions_;
  }
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    try {
      (*it)->SetActive(false);
    } catch (const std::exception&) {
      // A dataset that fails to close must not stop the others closing.
    }
  }
  // The default session's destructor removes it from sessions_; the sessions left have owners and
  // lose their list pointer so they never touch the freed list.
  default_.reset();
  std::lock_guard<std::mutex> guard(listLock_);
  for (TBrisaSession* session : sessions_) session->list_ = nullptr;
  sessions_.clear();
}

TBrisaSession* TBrisaSessionList::FindSession(const std::string& name) {
  std::lock_guard<std::mutex> guard(listLock_);
  // An empty name always gives the default session, even if another session has an empty name.
  if (name.empty()) return default_.get();
  for (TBrisaSession* session : sessions_)
    if (SameTextAscii(session->SessionName(), name)) return session;
  return nullptr;
}

TBrisaSession& TBrisaSessionList::GetSession(const std::string& name) {
  TBrisaSession* session = FindSession(name);
  if (session == nullptr) throw BTblException(kErrInvalidSessionName, "", {name});
  return *session;
}

size_t TBrisaSessionList::Count() {
  std::lock_guard<std::mutex> guard(listLock_);
  return sessions_.size();
}

bool TBrisaSessionList::Add(TBrisaSession* session) {
  std::lock_guard<std::mutex> guard(listLock_);
  sessions_.push_back(session);
  return sessions_.size() == 1;
}

void TBrisaSessionList::Remove(TBrisaSession* session) {
  std::lock_guard<std::mutex> guard(listLock_);
  std::erase(sessions_, session);
}

int32_t TBrisaSessionList::TakeAutoNumber() {
  // Example: slots {true, false, true} give 1; {true, true} give 2, appended as a new slot.
  const auto free = std::find(autoNumbers_.begin(), autoNumbers_.end(), false);
  const auto number = static_cast<int32_t>(free - autoNumbers_.begin());
  if (free == autoNumbers_.end())
    autoNumbers_.push_back(true);
  else
    *free = true;
  return number;
}

void TBrisaSessionList::ReleaseAutoNumber(int32_t number) {
  // -1 and numbers never taken are ignored.
  if (number >= 0 && static_cast<size_t>(number) < autoNumbers_.size())
    autoNumbers_[static_cast<size_t>(number)] = false;
}

}  // namespace quillo
