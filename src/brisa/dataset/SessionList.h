#pragma once
// TBrisaSessionList: every session of the process. The first session added
// is the default session "Default", which the list makes and owns; every
// lookup with an empty name returns it. The list is thread-safe (its own
// short lock); the numbers of auto-named sessions change under the session
// lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillo {

class TBrisaSession;

class TBrisaSessionList {
 public:
  explicit TBrisaSessionList(std::recursive_mutex& sessionLock);
  // Deactivates every session, the last one first; sessions with an owner
  // outlive the list, unlisted.
  ~TBrisaSessionList();
  TBrisaSessionList(const TBrisaSessionList&) = delete;
  TBrisaSessionList& operator=(const TBrisaSessionList&) = delete;

  // Empty name: the default session; else the first session whose
  // SessionName equals name without regard to case; nullptr when none.
  TBrisaSession* FindSession(const std::string& name);
  // As FindSession; raises 1072 with the name when none is found.
  TBrisaSession& GetSession(const std::string& name);
  TBrisaSession& DefaultSession() { return *default_; }
  size_t Count();

  std::recursive_mutex& SessionLock() { return sessionLock_; }

 private:
  friend class TBrisaSession;
  // Returns true when the list was empty: the session is the default one.
  bool Add(TBrisaSession* session);
  void Remove(TBrisaSession* session);
  // The lowest free auto-name number, marked used.
  int32_t TakeAutoNumber();
  void ReleaseAutoNumber(int32_t number);

  std::recursive_mutex& sessionLock_;
  std::mutex listLock_;
  std::vector<TBrisaSession*> sessions_;
  std::vector<bool> autoNumbers_;
  std::unique_ptr<TBrisaSession> default_;
};

}  // namespace quillo
