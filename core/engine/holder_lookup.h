// Finding who holds the files of busy rows, on a thread of its own, so the
// window's thread never waits for the look through every process.

#ifndef QUILVARDEN_CORE_ENGINE_HOLDER_LOOKUP_H_
#define QUILVARDEN_CORE_ENGINE_HOLDER_LOOKUP_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/filelist/row_tip.h"

namespace quilvarden {

// Every member is called on the UI thread of `post`; Env::FindHoldersOfEach
// runs on the lookup's own thread, once for every file asked about since
// the look before it began, and the answers are taken back on the UI thread
// through `post`. A look begins no sooner after the one before than four
// times what that one took (at most kMaxLookGap), so that the cost of the
// looks stays a small part of a run however many rows turn busy.
class HolderLookup {
 public:
  static constexpr std::chrono::milliseconds kMaxLookGap{2000};

  // Told on the UI thread that the holders of `id` are known now.
  using Found = std::function<void(const FileId& id)>;

  // `env` and `post` must outlive the object.
  HolderLookup(Env& env, UiPost& post);
  // Waits for the look under way, if any, to end; the rest are dropped, and
  // so is every answer not yet taken.
  ~HolderLookup();
  HolderLookup(const HolderLookup&) = delete;
  HolderLookup& operator=(const HolderLookup&) = delete;

  void SetFound(Found found) { found_ = std::move(found); }

  // The row's status changed: the holders of a busy row's file are looked
  // for, once; a row being processed again forgets them, so it is looked at
  // anew when it is busy again.
  void RowChanged(const FileRow& row);

  // Looks for the holders of the listed file at `where`, unless that was
  // done or is being done already.
  void Request(const FileLocation& where);
  // Forgets what is known of `id`, and drops the answer of a look under
  // way, so the next Request looks again.
  void Forget(const FileId& id);

  // What is known of the holders of the row's file, for its tooltips: no
  // report while the look is under way, or when the Env could not look.
  HoldersKnown Known(const FileRow& row) const;

 private:
  // A look asked for: the file, and the number of the request, so that the
  // answer of an earlier request for the same file is told apart.
  struct Look {
    FileLocation where;
    uint64_t ticket = 0;
  };
  struct Answer {
    FileId id;
    bool looked = false;  // false: the Env could not look
    HolderReport report;
  };
  const Answer* Find(const FileId& id) const;
  bool Pending(const FileId& id) const;
  void Loop(const std::weak_ptr<HolderLookup*>& self);
  void Take(const FileId& id, uint64_t ticket, bool looked,
            HolderReport report);

  Env& env_;
  UiPost& post_;
  Found found_;
  // Known answers and pending looks; the UI thread only.
  std::vector<Answer> known_;
  std::vector<std::pair<FileId, uint64_t>> pending_;  // with its ticket
  uint64_t next_ticket_ = 0;
  // Posted answers are taken only while this lives; the UI thread only.
  std::shared_ptr<HolderLookup*> self_;
  // Shared with the lookup's thread.
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Look> queue_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_HOLDER_LOOKUP_H_
