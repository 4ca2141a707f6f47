// Finding who holds the files of busy rows, on a thread of its own, so the
// window's thread never waits for the look through every process.

#ifndef QUILVARDEN_UI_QT_HOLDER_LOOKUP_H_
#define QUILVARDEN_UI_QT_HOLDER_LOOKUP_H_

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// Every member is called on the thread that made the object; Env::FindHolders
// runs on the lookup's own thread, one file at a time, in the order asked.
class HolderLookup : public QObject {
  Q_OBJECT
 public:
  // `env` must outlive the object.
  explicit HolderLookup(Env& env, QObject* parent = nullptr);
  // Waits for the look under way, if any, to end; the rest are dropped.
  ~HolderLookup() override;

  // Looks for the holders of `id`, unless they are known or being looked
  // for already.
  void Request(const FileId& id);
  // Forgets what is known of `id`, and drops the answer of a look under
  // way, so the next Request looks again.
  void Forget(const FileId& id);
  // The holders found for `id`; null while not (yet) known.
  const HolderReport* Find(const FileId& id) const;
  // Whether a look for `id` is asked for and not yet answered.
  bool Pending(const FileId& id) const;

 signals:
  // The holders of `id` are known now.
  void Found(quilvarden::FileId id);

 private:
  void Loop();
  void Take(const FileId& id, const HolderReport& report);

  Env& env_;
  // Known answers and pending looks; the window's thread only.
  std::vector<std::pair<FileId, HolderReport>> known_;
  std::vector<FileId> pending_;
  // Shared with the lookup's thread.
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<FileId> queue_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_HOLDER_LOOKUP_H_
