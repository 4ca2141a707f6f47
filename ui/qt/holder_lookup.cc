#include "ui/qt/holder_lookup.h"

#include <QMetaObject>
#include <algorithm>

namespace quilvarden {

HolderLookup::HolderLookup(Env& env, QObject* parent)
    : QObject(parent), env_(env) {}

HolderLookup::~HolderLookup() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HolderLookup::Request(const FileId& id) {
  if (!id.known() || Find(id) != nullptr || Pending(id)) return;
  pending_.push_back(id);
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(id);
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  wake_.notify_one();
}

void HolderLookup::Forget(const FileId& id) {
  // A look still under way answers for the file as it was: it is dropped.
  pending_.erase(std::remove(pending_.begin(), pending_.end(), id),
                 pending_.end());
  known_.erase(std::remove_if(known_.begin(), known_.end(),
                              [&](const auto& k) { return k.first == id; }),
               known_.end());
}

const HolderReport* HolderLookup::Find(const FileId& id) const {
  for (const auto& known : known_) {
    if (known.first == id) return &known.second;
  }
  return nullptr;
}

bool HolderLookup::Pending(const FileId& id) const {
  return std::find(pending_.begin(), pending_.end(), id) != pending_.end();
}

void HolderLookup::Take(const FileId& id, const HolderReport& report) {
  if (!Pending(id)) return;  // forgotten meanwhile
  Forget(id);
  known_.emplace_back(id, report);
  emit Found(id);
}

void HolderLookup::Loop() {
  for (;;) {
    FileId id;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      id = queue_.front();
      queue_.pop_front();
    }
    HolderReport report;
    if (!env_.FindHolders(id, &report)) report = HolderReport();
    // The answer is taken on the window's thread; a call still queued when
    // the object is destroyed is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, id, report] { Take(id, report); }, Qt::QueuedConnection);
  }
}

}  // namespace quilvarden
