/*
 * Carries a run's requests to the window's widgets and the window's events back to the run. Two
 * timers drive the KillRun given to Attach: a single-shot one, armed through ArmRunTick, and a
 * repeating one that polls progress. A drop is decoded at once but listed by a queued call, which
 * passes the paths to the run, refreshes the totals and then shows any messages. Attach has to
 * come first, since the controls and the run are null until then; after WindowClosed neither timer
 * is started and no paths are listed.
 */
#include "ui/qt/run_panel.h"

#include <QByteArray>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "core/program/window_commands.h"
#include "core/texts/group_digits.h"
#include "core/texts/storage_texts.h"
#include "core/window/progress_scale.h"
#include "platform/posix/uri_list.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"

namespace quilvarden {

namespace {

const char kUriListMime[] = "text/uri-list";

// How often the file in flight is polled for its progress.
constexpr int kProgressPollMs = 50;

// The word the benchmark hook writes for `activity`.
QByteArray BenchActivityName(Activity activity) {
  switch (activity) {
    case Activity::kKillingFiles:
      return "killing";
    case Activity::kPause:
      return "pause";
    case Activity::kInterrupted:
      return "interrupted";
    case Activity::kDone:
      return "done";
  }
  // An activity without a case above still gets a word, so each log line keeps its two fields.
  return "other";
}

// The counts are 64-bit while a QProgressBar holds ints, so both are scaled first. The range is
// set before the value because the bar ignores a value outside its range.
void ShowOnBar(QProgressBar* bar, uint64_t done, uint64_t total) {
  const BarRange range = ScaleProgress(done, total);
  if (bar->maximum() != range.maximum) bar->setRange(0, range.maximum);
  bar->setValue(range.value);
}

}  // namespace

RunPanel::RunPanel(QWidget& window, Texts& texts, FileList& files)
    : window_(window),
      texts_(texts),
      files_(files),
      run_tick_(new QTimer(&window)),
      progress_timer_(new QTimer(&window)),
      bench_log_(qEnvironmentVariable("QUILVARDEN_BENCH_LOG")) {
  run_tick_->setObjectName(QString::fromLatin1(kRunTickName));
  run_tick_->setSingleShot(true);
  // Qt's default coarse timers may be off by about 5 percent of the interval; a precise one keeps
  // to the milliseconds the run asked for.
  run_tick_->setTimerType(Qt::PreciseTimer);
  progress_timer_->setObjectName(QString::fromLatin1(kProgressPollName));
  progress_timer_->setInterval(kProgressPollMs);
}

// Deleting a child also removes it from its parent, so the window does not delete the timers
// again. This needs the panel to go before the window deletes its children.
RunPanel::~RunPanel() {
  // The timers call the panel: they go with it, not with the window.
  delete run_tick_;
  delete progress_timer_;
}

void RunPanel::Attach(const Controls& controls, KillRun& run) {
  controls_ = controls;
  run_ = &run;
  // Each timer is also the context of its connection, so the connection ends with it. A second
  // Attach would connect again and make every timeout call the run twice.
  QObject::connect(run_tick_, &QTimer::timeout, run_tick_,
                   [this] { run_->KillTimerTick(); });
  QObject::connect(progress_timer_, &QTimer::timeout, progress_timer_,
                   [this] { run_->PollProgress(); });
}

void RunPanel::WindowClosed() {
  // Stopping the timers is not enough: the run may still ask for a tick or for polling, and a
  // queued drop may still arrive. The flag turns those away.
  window_closed_ = true;
  run_tick_->stop();
  progress_timer_->stop();
}

int RunPanel::ShowMessage(bool owned, int icon, const QString& caption,
                          const QString& text, int buttons) {
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text,
                  QMessageBox::StandardButtons(buttons),
                  owned ? &window_ : nullptr);
  // Left to itself, Qt guesses whether a text is rich text; plain text shows characters such as
  // "<" as they are.
  box.setTextFormat(Qt::PlainText);
  // A top-level box does not take its owner's font: it is given the one
  // font of the window.
  box.setFont(window_.font());
  // exec() runs its own event loop, so timers and posted calls are still handled while the box is
  // open, and state may have changed when it returns.
  return box.exec();
}

// Only Yes starts the run. With Yes and No as the buttons, Qt takes Escape as No.
bool RunPanel::ConfirmStart() {
  return ShowMessage(false, QMessageBox::Question,
                     SlotText(texts_, kSlotQuestion),
                     QString::fromStdString(StartQuestion(texts_, files_)),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool RunPanel::AskAllowReadOnly() {
  return ShowMessage(true, QMessageBox::Warning,
                     SlotText(texts_, kSlotReadOnlyCaption),
                     SlotText(texts_, kSlotReadOnlyQuestion),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool RunPanel::AskExit() {
  return ShowMessage(false, QMessageBox::Warning,
                     SlotText(texts_, kSlotExitCaption),
                     SlotText(texts_, kSlotExitQuestion),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool RunPanel::ProcessReadOnlyChecked() {
  return controls_.process_read_only->isChecked();
}

void RunPanel::CheckProcessReadOnly() {
  controls_.process_read_only->setChecked(true);
}

bool RunPanel::DeleteFilesChecked() {
  return controls_.delete_files->isChecked();
}

void RunPanel::ShowActivity(Activity activity) {
  controls_.status->SetPartText(2, SlotText(texts_, ActivitySlot(activity)));
  if (!bench_log_.isEmpty()) {
    // The benchmark hook: noted once the window has done the rest of what
    // the run asked in this turn (the last rows and the totals shown).
    QTimer::singleShot(0, &window_, [this, activity] {
      QFile log(bench_log_);
      if (!log.open(QIODevice::Append | QIODevice::Text)) return;
      // The clock is read inside the deferred call, so the time includes the work the window
      // finished before it.
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
      log.write(QByteArray::number(static_cast<qlonglong>(ns)) + ' ' +
                BenchActivityName(activity) + '\n');
    });
  }
}

void RunPanel::ShowRunning(bool running) {
  controls_.stop->setVisible(running);
  controls_.kill->setEnabled(!running);
  controls_.clear->setEnabled(!running);
}

void RunPanel::ShowListTotals() {
  // The list shows the rows the totals count.
  if (controls_.model != nullptr) controls_.model->FlushRemoved();
  const ListTotals& totals = files_.totals();
  controls_.status->SetPartText(
      0, SlotText(texts_, kSlotFilesPrefix) +
             QString::fromStdString(FormatCount(totals.row_count)));
  controls_.status->SetPartText(
      1, SlotText(texts_, kSlotSizePrefix) +
             QString::fromStdString(FormatCount(totals.total_size)));
}

void RunPanel::SetFileProgress(uint64_t done, uint64_t total) {
  ShowOnBar(controls_.file_bar, done, total);
}

void RunPanel::SetTotalProgress(uint64_t done, uint64_t total) {
  ShowOnBar(controls_.total_bar, done, total);
}

void RunPanel::ArmRunTick(int interval_ms) {
  if (window_closed_) return;
  // A negative interval becomes 0, which fires on the next pass of the event loop. Starting a
  // timer that is already active restarts it, so at most one tick is pending.
  run_tick_->start(std::max(0, interval_ms));
}

void RunPanel::CancelRunTick() { run_tick_->stop(); }

void RunPanel::SetProgressPolling(bool on) {
  // A request to poll after the window has closed falls to the other branch and stops the timer.
  if (on && !window_closed_) {
    progress_timer_->start();
  } else {
    progress_timer_->stop();
  }
}

void RunPanel::CloseMainWindow() { window_.close(); }

void RunPanel::Post(std::function<void()> task) {
  // Queued even when called on the window's own thread, so the task never runs inside Post.
  QMetaObject::invokeMethod(&window_, std::move(task), Qt::QueuedConnection);
}

bool RunPanel::TakesDrop(const QMimeData& mime) {
  return mime.hasFormat(QString::fromLatin1(kUriListMime));
}

void RunPanel::Drop(const QMimeData& mime) {
  // The raw bytes, percent-decoded by our own decoder: a name that is not
  // valid UTF-8 keeps its exact bytes.
  const QByteArray raw = mime.data(QString::fromLatin1(kUriListMime));
  // The decoded strings own their bytes, so the queued call below needs neither `raw` nor `mime`,
  // which may be gone by then.
  std::vector<std::string> paths =
      DecodeUriList(std::string_view(raw.constData(), raw.size()));
  // The drop is finished for its source before the walk and any message.
  QMetaObject::invokeMethod(
      &window_, [this, paths = std::move(paths)] { ListPaths(paths, false); },
      Qt::QueuedConnection);
}

void RunPanel::ListPaths(const std::vector<std::string>& paths,
                         bool handed_off) {
  // Checked when the call runs, not when it was queued: the window may have closed in between.
  if (window_closed_) return;
  const DropReport report = run_->ListPaths(paths, handed_off);
  // The totals already show what was listed while a message is read.
  ShowListTotals();
  // Both messages can appear for one listing, this one first; the second waits until it is
  // answered.
  if (report.table_full) {
    ShowMessage(true, QMessageBox::Critical,
                SlotText(texts_, kSlotErrorCaption),
                SlotText(texts_, kSlotNoMemory), QMessageBox::Ok);
  }
  if (report.AnyLeftOut()) ShowNotListed(report);
}

void RunPanel::ShowNotListed(const DropReport& report) {
  const Language language = texts_.language();
  ShowMessage(true, QMessageBox::Warning,
              FromUtf8View(TextOf(language, OwnText::kNotListedCaption)),
              FromUtf8View(NotListedText(report, language)), QMessageBox::Ok);
}

}  // namespace quilvarden
