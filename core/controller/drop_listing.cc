#include "core/controller/drop_listing.h"

#include <utility>

#include "core/filelist/drop_walk.h"

namespace quilvarden {

DropListing::DropListing(Env& env, FileList& files, KillRun& run,
                         const SettingsRecord& settings, DropWalker& walker,
                         ListingView& view)
    : env_(env),
      files_(files),
      run_(run),
      settings_(settings),
      walker_(walker),
      view_(view) {}

void DropListing::Add(std::vector<std::string> paths, bool handed_off) {
  if (detached_) return;
  drops_.push_back(Drop{std::move(paths), handed_off});
  UpdatePending();
  StartNext();
}

void DropListing::StartNext() {
  // A drop made while the messages of one are open is walked at once, so
  // that what it leaves out joins the message open.
  if (detached_ || walking_ || held_ || drops_.empty()) {
    UpdatePolling();
    return;
  }
  Drop drop = std::move(drops_.front());
  drops_.pop_front();
  walking_ = true;
  handed_off_ = drop.handed_off;
  report_ = DropReport();
  seen_steps_ = UINT64_MAX;
  UpdatePolling();
  walker_.Start(std::move(drop.paths), [this](WalkBatch batch, bool last) {
    Delivered(std::move(batch), last);
  });
}

void DropListing::Delivered(WalkBatch batch, bool last) {
  if (detached_ || !walking_) return;
  const size_t first = files_.size();
  const bool room =
      AppendFound(files_, std::move(batch), settings_.language, &report_);
  files_.FlushInserted();
  if (files_.size() > first) {
    if (handed_off_) {
      run_.HoldRowsFrom(first);
    } else {
      run_.RowsListed();
    }
  }
  view_.ShowListTotals();
  if (!room) {
    // Nothing more of this drop is taken.
    held_ = walker_.Cancel([this] { LetGo(); });
    last = true;
  }
  if (last) Finish();
}

void DropListing::Finish() {
  walking_ = false;
  UpdatePending();
  if (!held_) ShowStalled(false);
  UpdatePolling();
  const DropReport report = report_;
  ++reporting_;
  view_.ShowListingReport(report);
  // The window may have gone while a message was open.
  if (detached_) return;
  --reporting_;
  StartNext();
}

bool DropListing::Cancel() {
  if (detached_) return false;
  drops_.clear();
  if (walking_) {
    walking_ = false;
    if (walker_.Cancel([this] { LetGo(); })) held_ = true;
  }
  UpdatePending();
  if (!held_) ShowStalled(false);
  UpdatePolling();
  return held_;
}

void DropListing::LetGo() {
  if (detached_ || !held_) return;
  held_ = false;
  ShowStalled(false);
  UpdatePolling();
  view_.ListingLetGo();
  StartNext();
}

void DropListing::Poll() {
  if (detached_ || !(walking_ || held_)) return;
  // What a walk that waits has found so far is shown meanwhile.
  if (walking_) walker_.Flush();
  const WalkProgress progress = walker_.Progress();
  const uint32_t now = env_.TickCount();
  if (progress.steps != seen_steps_ || progress.waiting_for_window) {
    // A walk that waits for the window waits for no file system.
    seen_steps_ = progress.steps;
    steps_tick_ = now;
  }
  ShowStalled(now - steps_tick_ >= kStallMs);
}

void DropListing::ShowStalled(bool stalled) {
  if (stalled == stalled_) return;
  stalled_ = stalled;
  view_.ShowListingStalled(stalled);
}

void DropListing::UpdatePending() {
  bool pending = walking_ && !handed_off_;
  for (const Drop& drop : drops_) pending = pending || !drop.handed_off;
  if (pending == pending_) return;
  pending_ = pending;
  run_.SetListingPending(pending);
}

void DropListing::UpdatePolling() {
  const bool on = !detached_ && (walking_ || held_);
  if (on == polling_) return;
  polling_ = on;
  view_.SetListingPolling(on);
}

void DropListing::Detach() {
  if (walking_ || held_) walker_.Cancel(nullptr);
  detached_ = true;
  drops_.clear();
  walking_ = false;
  held_ = false;
}

}  // namespace quilvarden
