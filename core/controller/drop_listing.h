// The listing of drops for the main window: the walk runs on the walker's
// thread, and the window's thread adds what it finds, batch by batch, while
// the window answers.

#ifndef QUILVARDEN_CORE_CONTROLLER_DROP_LISTING_H_
#define QUILVARDEN_CORE_CONTROLLER_DROP_LISTING_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/engine/drop_walker.h"
#include "core/engine/kill_run.h"
#include "core/env.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"

namespace quilvarden {

// What a listing asks of the main window's controller. Every member is
// called on the window's thread.
class ListingView {
 public:
  virtual ~ListingView() = default;
  // The list's totals, after every batch of a walk added.
  virtual void ShowListTotals() = 0;
  // What follows a walk that ended: the table-full message, then one
  // message when anything was left out.
  virtual void ShowListingReport(const DropReport& report) = 0;
  // The walk has waited inside one call to its file system for
  // kStallMs or more (`stalled`), or no longer does.
  virtual void ShowListingStalled(bool stalled) = 0;
  // While `on`, DropListing::Poll is to be called every few tens of
  // milliseconds.
  virtual void SetListingPolling(bool on) = 0;
  // The walker has let go of a cancelled walk (see DropListing::Cancel).
  virtual void ListingLetGo() = 0;
};

// Lists one drop at a time; drops made meanwhile wait behind it, in order.
// The rows of a walk are added on the window's thread, in walk order, as
// the walker hands them on, and the run is told of each batch as of a drop
// made at that moment: rows handed off by a second start are held for the
// next run (KillRun::HoldRowsFrom); rows dropped onto the window join a run
// under way, which does not finish while their walk goes on or waits
// (KillRun::SetListingPending). A full path table ends the walk.
class DropListing {
 public:
  // Every reference must outlive the listing; the walker's `deliver` and
  // `let_go` calls must stop reaching it at Detach.
  DropListing(Env& env, FileList& files, KillRun& run,
              const SettingsRecord& settings, DropWalker& walker,
              ListingView& view);
  DropListing(const DropListing&) = delete;
  DropListing& operator=(const DropListing&) = delete;

  // Lists `paths` exactly as a drop of them: at once, or once the drops
  // before it are listed and their messages answered. `handed_off`: the
  // paths came from a second start.
  void Add(std::vector<std::string> paths, bool handed_off);
  // Gives up the walk under way and every drop waiting behind it: the rows
  // added so far stay, and no message follows. True while the walker still
  // holds a walk given up (it waits for its file system): ListingLetGo
  // follows once it lets go, and a drop made meanwhile waits for that.
  bool Cancel();
  // The poll asked for by SetListingPolling fired.
  void Poll();
  // The window goes: nothing reaches the walker or the view any more.
  void Detach();

  // A walk runs or waits, or the messages after one are open.
  // A walk is under way or waits to start, or its walker has not yet let
  // go of a walk given up (the messages of walks that ended do not count).
  bool walking() const { return walking_ || held_ || !drops_.empty(); }
  bool listing() const {
    return walking_ || reporting_ > 0 || held_ || !drops_.empty();
  }
  // The walker still holds a walk given up.
  bool held() const { return held_; }

  // How long the walk waits inside one call before that is shown.
  static constexpr uint32_t kStallMs = 3000;

 private:
  struct Drop {
    std::vector<std::string> paths;
    bool handed_off;
  };

  void StartNext();
  void Delivered(WalkBatch batch, bool last);
  // The walk ended: its messages, then the next drop.
  void Finish();
  void LetGo();
  void ShowStalled(bool stalled);
  // Tells the run whether rows that join it are still to come: a drop
  // onto the window walked or waiting.
  void UpdatePending();
  void UpdatePolling();

  Env& env_;
  FileList& files_;
  KillRun& run_;
  const SettingsRecord& settings_;
  DropWalker& walker_;
  ListingView& view_;
  std::deque<Drop> drops_;  // waiting behind the walk
  bool walking_ = false;    // a walk was started and has not ended
  int reporting_ = 0;       // the messages after walks now open
  bool held_ = false;       // the walker holds a walk given up
  bool detached_ = false;
  bool handed_off_ = false;  // of the walk under way
  DropReport report_;        // of the walk under way
  bool pending_ = false;     // as the run was last told
  bool polling_ = false;
  bool stalled_ = false;              // shown as waiting for its file system
  uint64_t seen_steps_ = UINT64_MAX;  // the walker's steps at the last poll
  uint32_t steps_tick_ = 0;           // when they last moved
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CONTROLLER_DROP_LISTING_H_
