#include "core/engine/holder_lookup.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace quilvarden {

HolderLookup::HolderLookup(Env& env, UiPost& post)
    : env_(env), post_(post), self_(std::make_shared<HolderLookup*>(this)) {}

HolderLookup::~HolderLookup() {
  self_.reset();
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HolderLookup::RowChanged(const FileRow& row) {
  if (row.status == RowStatus::kProcessing) Forget(row.origin.id);
  if (row.status == RowStatus::kBusy) Request(LocationOf(row));
}

void HolderLookup::Request(const FileLocation& where) {
  if (!where.id.known() || Find(where.id) != nullptr || Pending(where.id)) {
    return;
  }
  const uint64_t ticket = ++next_ticket_;
  pending_.emplace_back(where.id, ticket);
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(Look{where, ticket});
  }
  if (!thread_.joinable()) {
    thread_ = std::thread(
        [this, self = std::weak_ptr<HolderLookup*>(self_)] { Loop(self); });
  }
  wake_.notify_one();
}

void HolderLookup::Forget(const FileId& id) {
  // A look still under way answers for the file as it was: it is dropped,
  // even once the file is asked about again.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const auto& p) { return p.first == id; }),
                 pending_.end());
  known_.erase(std::remove_if(known_.begin(), known_.end(),
                              [&](const Answer& a) { return a.id == id; }),
               known_.end());
}

HoldersKnown HolderLookup::Known(const FileRow& row) const {
  HoldersKnown known;
  const Answer* answer = Find(row.origin.id);
  if (answer != nullptr && answer->looked) known.report = &answer->report;
  known.pending = Pending(row.origin.id);
  return known;
}

const HolderLookup::Answer* HolderLookup::Find(const FileId& id) const {
  for (const Answer& known : known_) {
    if (known.id == id) return &known;
  }
  return nullptr;
}

bool HolderLookup::Pending(const FileId& id) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&](const auto& p) { return p.first == id; });
}

void HolderLookup::Take(const FileId& id, uint64_t ticket, bool looked,
                        HolderReport report) {
  // Forgotten meanwhile, or asked about anew since this look was asked for.
  const bool asked = std::any_of(
      pending_.begin(), pending_.end(),
      [&](const auto& p) { return p.first == id && p.second == ticket; });
  if (!asked) return;
  Forget(id);
  known_.push_back(Answer{id, looked, std::move(report)});
  if (found_) found_(id);
}

void HolderLookup::Loop(const std::weak_ptr<HolderLookup*>& self) {
  for (;;) {
    std::vector<Look> looks;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      looks.assign(std::make_move_iterator(queue_.begin()),
                   std::make_move_iterator(queue_.end()));
      queue_.clear();
    }
    // Every look asked for so far, in one.
    std::vector<FileLocation> files;
    files.reserve(looks.size());
    for (const Look& look : looks) files.push_back(look.where);
    std::vector<HolderAnswer> answers;
    const auto began = std::chrono::steady_clock::now();
    env_.FindHoldersOfEach(files, &answers);
    const auto took = std::chrono::steady_clock::now() - began;
    answers.resize(looks.size());
    for (HolderAnswer& answer : answers) {
      if (!answer.looked) answer.report = HolderReport();
    }
    // Taken on the UI thread, unless the object is gone by then.
    post_.Post([self, looks = std::move(looks),
                answers = std::move(answers)]() mutable {
      const std::shared_ptr<HolderLookup*> alive = self.lock();
      if (!alive) return;
      for (size_t i = 0; i < looks.size(); ++i) {
        (*alive)->Take(looks[i].where.id, looks[i].ticket, answers[i].looked,
                       std::move(answers[i].report));
      }
    });
    // Rows that turn busy one after another during a run are looked for
    // in batches: the next look begins no sooner than four times as long
    // as this one took after it, so this thread idles most of the time.
    std::unique_lock<std::mutex> lock(mu_);
    wake_.wait_for(
        lock,
        std::min<std::chrono::steady_clock::duration>(4 * took, kMaxLookGap),
        [this] { return quit_; });
  }
}

}  // namespace quilvarden
