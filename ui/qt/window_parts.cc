/*
 * Builds the Qt pieces the main window shows and translates between them and the plain request
 * types of the core. The message box and save functions block in a nested event loop until the
 * user answers, then turn the answer into a bool and out parameters. The open boxes form a stack
 * owned by the caller, which lets the text of the innermost one change while it waits. The menu,
 * screen and log helpers return at once, though a log line is written later from the event loop.
 */
#include "ui/qt/window_parts.h"

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace quilvarden {

namespace {

// Fills `menu` depth first. An entry with command 0 is a submenu and is not put in `actions`; if
// two entries share a command, the map keeps the later one, though both still call `chosen`.
void AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries,
                const std::function<void(int)>& chosen,
                std::map<int, QAction*>* actions) {
  for (const MenuEntry& entry : entries) {
    const QString label = QString::fromStdString(entry.label);
    if (entry.command == 0) {
      AddEntries(menu->addMenu(label), entry.items, chosen, actions);
      continue;
    }
    QAction* action = menu->addAction(label);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    action->setEnabled(entry.enabled);
    // Copied out because the connected lambda outlives this loop and must not hold a reference to
    // the entry.
    const int command = entry.command;
    QObject::connect(action, &QAction::triggered, menu,
                     [chosen, command] { chosen(command); });
    (*actions)[command] = action;
  }
}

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
  // Reached for any activity without a word of its own above, so each line of the log still has
  // two fields.
  return "other";
}

}  // namespace

bool AskWithMessageBox(QWidget& window, const MessageRequest& request,
                       std::vector<QMessageBox*>* open) {
  QMessageBox::Icon icon = QMessageBox::Warning;
  if (request.icon == MessageIcon::kQuestion) icon = QMessageBox::Question;
  if (request.icon == MessageIcon::kError) icon = QMessageBox::Critical;
  const bool yes_no = request.buttons == MessageButtons::kYesNo;
  QMessageBox box(icon, QString::fromStdString(request.caption),
                  QString::fromStdString(request.text),
                  yes_no ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  request.owned ? &window : nullptr);
  box.setTextFormat(Qt::PlainText);
  // A top-level box does not take its owner's font: it is given the one
  // font of the window.
  box.setFont(window.font());
  // The box lives on this stack frame, so its pointer may stay in `open` only while exec runs. A
  // box opened from within that nested loop is pushed and popped first, which keeps the last entry
  // the innermost.
  open->push_back(&box);
  const int answer = box.exec();
  open->pop_back();
  // A box with just an Ok button gives false however it is closed.
  return answer == QMessageBox::Yes && yes_no;
}

bool UpdateOpenMessageBox(const std::vector<QMessageBox*>& open,
                          const MessageRequest& request) {
  // The caption is the only key: a different box on top means no update, even if a matching one
  // waits beneath it.
  if (open.empty() ||
      open.back()->windowTitle() != QString::fromStdString(request.caption)) {
    return false;
  }
  open.back()->setText(QString::fromStdString(request.text));
  return true;
}

bool AskSaveWithDialog(QWidget& window, const SaveRequest& request,
                       std::string* path, size_t* type) {
  // The code below takes the first filter and types[0], so an empty list cannot go on.
  if (request.types.empty()) return false;
  QFileDialog dialog(&window, QString::fromStdString(request.caption));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SaveFileType& t : request.types) {
    filters << QString::fromStdString(t.label);
  }
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.first());
  dialog.setDefaultSuffix(QString::fromStdString(request.types[0].extension));
  // Keeps the default suffix in step with the filter picked. `filters` was built in the order of
  // `request.types`, so an index in one is good for the other. The captured references are to
  // things that live until exec has returned.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &filters, &request](const QString& filter) {
                     const qsizetype i = filters.indexOf(filter);
                     if (i < 0) return;
                     dialog.setDefaultSuffix(QString::fromStdString(
                         request.types[static_cast<size_t>(i)].extension));
                   });
  dialog.selectFile(QString::fromStdString(request.name));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  *path = QFile::encodeName(chosen.first()).toStdString();
  // A filter that is not in the list gives -1, which is reported as type 0. The outputs are
  // written only on the way to returning true.
  const qsizetype selected = filters.indexOf(dialog.selectedNameFilter());
  *type = selected < 0 ? 0 : static_cast<size_t>(selected);
  return true;
}

QMenuBar* BuildMenuBar(QWidget* parent, const std::vector<MenuEntry>& menu,
                       const std::function<void(int)>& chosen,
                       std::map<int, QAction*>* actions) {
  auto* bar = new QMenuBar(parent);
  // Drops the pointers to an earlier bar's actions, so the map holds this bar's alone.
  actions->clear();
  for (const MenuEntry& popup : menu) {
    AddEntries(bar->addMenu(QString::fromStdString(popup.label)), popup.items,
               chosen, actions);
  }
  return bar;
}

std::vector<ScreenArea> Screens() {
  QList<QScreen*> ordered;
  // The primary screen goes in first and is skipped when the full list is walked, so it appears
  // once. Without a primary screen the list keeps Qt's order.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    ordered.append(primary);
  }
  for (QScreen* screen : QGuiApplication::screens()) {
    if (!ordered.contains(screen)) ordered.append(screen);
  }
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : ordered) {
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    screens.push_back({{g.x(), g.y(), g.width(), g.height()},
                       {a.x(), a.y(), a.width(), a.height()}});
  }
  return screens;
}

BenchLog::BenchLog(QObject* context)
    : context_(context), path_(qEnvironmentVariable("QUILVARDEN_BENCH_LOG")) {}

// The path is copied into the lambda, which therefore does not need this object when it runs. If
// `context_` is destroyed before then, Qt drops the call and no line is written.
void BenchLog::Note(Activity activity) {
  if (path_.isEmpty()) return;
  // Noted once the thread has done the rest of what the run asked in this
  // turn (the last rows and the totals shown).
  QTimer::singleShot(0, context_, [path = path_, activity] {
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::Text)) return;
    // Read inside the deferred call, so the time includes the work done since Note. A steady clock
    // has no calendar meaning; use differences between lines.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    log.write(QByteArray::number(static_cast<qlonglong>(ns)) + ' ' +
              BenchActivityName(activity) + '\n');
  });
}

}  // namespace quilvarden
