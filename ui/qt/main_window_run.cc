// The main window as the run's view, and what it does with drops.

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <chrono>

#include "core/shell/group_digits.h"
#include "core/shell/storage_texts.h"
#include "core/window/progress_scale.h"
#include "platform/posix/uri_list.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"

namespace quilvarden {

namespace {

const char kUriListMime[] = "text/uri-list";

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
  return "other";
}

void ShowOnBar(QProgressBar* bar, uint64_t done, uint64_t total) {
  const BarRange range = ScaleProgress(done, total);
  if (bar->maximum() != range.maximum) bar->setRange(0, range.maximum);
  bar->setValue(range.value);
}

}  // namespace

int MainWindow::ShowMessage(QWidget* parent, int icon, const QString& caption,
                            const QString& text, int buttons) {
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text,
                  QMessageBox::StandardButtons(buttons), parent);
  box.setTextFormat(Qt::PlainText);
  // A top-level box does not take its owner's font: it is given the one
  // font of the window.
  box.setFont(font());
  return box.exec();
}

bool MainWindow::ConfirmStart() {
  // The user decides: storage that overwriting cannot fully reach is told,
  // never refused.
  const std::string text =
      StartConfirmation(texts_, files_.LinkedRowCount()) +
      StorageConfirmLines(texts_.language(), files_.StorageRowCounts());
  return ShowMessage(nullptr, QMessageBox::Question, Slot(kSlotQuestion),
                     QString::fromStdString(text),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MainWindow::AskAllowReadOnly() {
  return ShowMessage(this, QMessageBox::Warning, Slot(kSlotReadOnlyCaption),
                     Slot(kSlotReadOnlyQuestion),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MainWindow::AskExit() {
  return ShowMessage(nullptr, QMessageBox::Warning, Slot(kSlotExitCaption),
                     Slot(kSlotExitQuestion),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MainWindow::ProcessReadOnlyChecked() {
  return process_read_only_->isChecked();
}

void MainWindow::CheckProcessReadOnly() {
  process_read_only_->setChecked(true);
}

bool MainWindow::DeleteFilesChecked() { return delete_files_->isChecked(); }

void MainWindow::ShowActivity(Activity activity) {
  status_->SetPartText(2, Slot(ActivitySlot(activity)));
  if (!bench_log_.isEmpty()) {
    // The benchmark hook: noted once the window has done the rest of what
    // the run asked in this turn (the last rows and the totals shown).
    QTimer::singleShot(0, this, [this, activity] {
      QFile log(bench_log_);
      if (!log.open(QIODevice::Append | QIODevice::Text)) return;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
      log.write(QByteArray::number(static_cast<qlonglong>(ns)) + ' ' +
                BenchActivityName(activity) + '\n');
    });
  }
}

void MainWindow::ShowRunning(bool running) {
  stop_->setVisible(running);
  kill_->setEnabled(!running);
  clear_->setEnabled(!running);
}

void MainWindow::ShowListTotals() {
  // The list shows the rows the totals count.
  model_->FlushRemoved();
  const ListTotals& totals = files_.totals();
  status_->SetPartText(
      0, Slot(kSlotFilesPrefix) +
             QString::fromStdString(FormatCount(totals.row_count)));
  status_->SetPartText(
      1, Slot(kSlotSizePrefix) +
             QString::fromStdString(FormatCount(totals.total_size)));
}

void MainWindow::SetFileProgress(uint64_t done, uint64_t total) {
  ShowOnBar(file_bar_, done, total);
}

void MainWindow::SetTotalProgress(uint64_t done, uint64_t total) {
  ShowOnBar(total_bar_, done, total);
}

void MainWindow::ArmRunTick(int interval_ms) {
  if (closed_) return;
  run_tick_.start(std::max(0, interval_ms));
}

void MainWindow::CancelRunTick() { run_tick_.stop(); }

void MainWindow::SetProgressPolling(bool on) {
  if (on && !closed_) {
    progress_timer_.start();
  } else {
    progress_timer_.stop();
  }
}

void MainWindow::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void MainWindow::CloseMainWindow() { close(); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(kUriListMime))) {
    event->acceptProposedAction();
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(kUriListMime))) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!mime->hasFormat(QString::fromLatin1(kUriListMime))) return;
  // The raw bytes, percent-decoded by our own decoder: a name that is not
  // valid UTF-8 keeps its exact bytes.
  const QByteArray raw = mime->data(QString::fromLatin1(kUriListMime));
  std::vector<std::string> paths =
      DecodeUriList(std::string_view(raw.constData(), raw.size()));
  event->acceptProposedAction();
  // The drop is finished for its source before the walk and any message.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { AcceptPaths(paths); },
      Qt::QueuedConnection);
}

void MainWindow::AcceptPaths(const std::vector<std::string>& paths) {
  AcceptPathsAs(paths, false);
}

void MainWindow::AcceptHandedOff(const std::vector<std::string>& paths) {
  AcceptPathsAs(paths, true);
}

void MainWindow::AcceptPathsAs(const std::vector<std::string>& paths,
                               bool handed_off) {
  if (closed_) return;
  const DropReport report = kill_run_.ListPaths(paths, handed_off);
  // The totals already show what was listed while a message is read.
  ShowListTotals();
  if (report.table_full) {
    ShowMessage(this, QMessageBox::Critical, Slot(kSlotErrorCaption),
                Slot(kSlotNoMemory), QMessageBox::Ok);
  }
  if (report.AnyLeftOut()) ShowNotListed(report);
}

void MainWindow::ShowNotListed(const DropReport& report) {
  const Language language = settings_.language;
  ShowMessage(this, QMessageBox::Warning,
              FromUtf8View(TextOf(language, OwnText::kNotListedCaption)),
              FromUtf8View(NotListedText(report, language)), QMessageBox::Ok);
}

}  // namespace quilvarden
