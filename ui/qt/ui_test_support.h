// Helpers shared by the window tests: a fresh home for each test, the
// program-wide state a window needs, the window's parts as Qt reaches them,
// message boxes answered as a user would, and drops with raw text/uri-list
// bytes.

#ifndef QUILVARDEN_UI_QT_UI_TEST_SUPPORT_H_
#define QUILVARDEN_UI_QT_UI_TEST_SUPPORT_H_

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/engine/fill_pool.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "platform/posix/posix_env.h"
#include "test_support/real_files.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"

namespace quilvarden {
namespace testing_ui {

// A fresh temporary folder that stands for the user's home: HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR (mode 0700) point into it while it
// lives, and the locale is fixed so the first-start language is known.
class TempHome {
 public:
  explicit TempHome(const char* lang = "en_US.UTF-8") {
    root_ = dir_.path();
    ::mkdir((root_ + "/config").c_str(), 0700);
    ::mkdir((root_ + "/run").c_str(), 0700);
    ::mkdir((root_ + "/files").c_str(), 0700);
    qputenv("HOME", QByteArray::fromStdString(root_));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root_ + "/config"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(root_ + "/run"));
    qputenv("LC_ALL", lang);
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
  }

  const std::string& root() const { return root_; }
  // A folder for the files a test lists.
  std::string files() const { return root_ + "/files"; }
  std::string options_path() const {
    return root_ + "/config/quilvarden/Options";
  }

  // The options of this home, read as the program reads the process's, with
  // no system locale file (the user's locale decides).
  PosixEnvOptions Options() const {
    PosixEnvOptions options = PosixEnvOptions::FromProcessEnvironment();
    options.system_locale_files = {root_ + "/no-locale"};
    return options;
  }

  // The stored settings file, or nullopt when there is none.
  std::optional<std::vector<uint8_t>> StoredBytes() const {
    std::ifstream in(options_path(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<SettingsRecord> StoredRecord() const {
    const auto bytes = StoredBytes();
    if (!bytes) return std::nullopt;
    SettingsRecord record;
    DecodeSettings(bytes->data(), bytes->size(), &record);
    return record;
  }
  // Writes `record` as the stored settings.
  void Store(const SettingsRecord& record) const {
    PosixEnv env(Options());
    StoreSettings(env, record);
  }

 private:
  // Removed by descriptor: names that are no UTF-8 go too.
  TempFolder dir_;
  std::string root_;
};

// A record as a first start makes it, in `language`.
inline SettingsRecord FirstStartRecord(Language language) {
  SettingsRecord record;
  record.language = language;
  record.passes = 1;
  record.columnWidths = {407, 118, 103};
  return record;
}

// The state the application owns, built directly so a test can choose the
// list's capacity or the record, with the controller and the window on top
// of it.
struct WindowFixture {
  explicit WindowFixture(const TempHome& home, SettingsRecord record,
                         size_t capacity = PathTable::kDefaultCapacity)
      : env(home.Options()),
        settings(record),
        texts(record.language),
        files(capacity),
        fill(env),
        extra(LoadExtraOptions(env)) {
    fill.BuildFillPool();
    controller = std::make_unique<MainController>(env, settings, texts, files,
                                                  fill, extra);
    window = std::make_unique<MainWindow>(*controller);
  }

  PosixEnv env;
  SettingsRecord settings;
  Texts texts;
  FileList files;
  FillPool fill;
  ExtraOptions extra;
  std::unique_ptr<MainController> controller;
  std::unique_ptr<MainWindow> window;
};

// The window's file list, and its model as the view has it.
inline QTableView* ListView(const MainWindow& window) {
  return static_cast<QTableView*>(window.Control(kIdFileList));
}
inline QAbstractItemModel* ListModel(const MainWindow& window) {
  return ListView(window)->model();
}

// The window's status bar, the one with parts.
inline PartsStatusBar* StatusParts(const MainWindow& window) {
  return window.findChild<PartsStatusBar*>();
}

// The timer of the run's ticks, found by its object name.
inline const QTimer* RunTick(const MainWindow& window) {
  return window.findChild<QTimer*>(QString::fromLatin1(kRunTickName));
}

// The window's controls by id, as the kind of control each is.
inline QPushButton* ButtonOf(const MainWindow& window, int id) {
  return static_cast<QPushButton*>(window.Control(id));
}
inline QCheckBox* CheckBoxOf(const MainWindow& window, int id) {
  return static_cast<QCheckBox*>(window.Control(id));
}
inline QProgressBar* BarOf(const MainWindow& window, int id) {
  return static_cast<QProgressBar*>(window.Control(id));
}

// The status column of row `row` as the list shows it.
inline QString StatusCell(const MainWindow& window, int row) {
  return ListModel(window)->index(row, 2).data().toString();
}

// A message box as the user saw it.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool owned = false;  // has an owner window
  QMessageBox::StandardButtons buttons;
  QFont font;  // of the box's text
};

// Answers every modal message box that opens, with the scripted buttons in
// order (then with `fallback`), and records what each one showed.
class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers = {},
                       QMessageBox::StandardButton fallback = QMessageBox::No)
      : answers_(std::move(answers)), fallback_(fallback) {
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(2);
  }

  const std::vector<SeenBox>& seen() const { return seen_; }

  // Runs `hook` while each box is open, before it is answered.
  void SetOnBox(std::function<void()> hook) { on_box_ = std::move(hook); }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.owned = box->parentWidget() != nullptr;
    seen.buttons = box->standardButtons();
    const QLabel* label =
        box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    seen.font = label != nullptr ? label->font() : box->font();
    seen_.push_back(seen);
    if (on_box_) on_box_();
    QMessageBox::StandardButton answer = fallback_;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    QAbstractButton* button = box->button(answer);
    if (button == nullptr) button = box->buttons().value(0);
    button->click();
  }

  std::deque<QMessageBox::StandardButton> answers_;
  QMessageBox::StandardButton fallback_;
  std::vector<SeenBox> seen_;
  std::function<void()> on_box_;
  QTimer poll_;
};

// The file: URL of `path`, its bytes percent-encoded as file managers do.
inline std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

// Sends a drag entering `target` and the drop of `paths` as text/uri-list
// bytes. Returns whether the drag was accepted.
inline bool DropPaths(QWidget* target, const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += FileUrl(path) + "\r\n";
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"),
               QByteArray::fromStdString(list));
  const QPoint where = target->rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Writes a file of `content` at `path`.
inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline QString Qs(std::string_view text) { return FromUtf8View(text); }

}  // namespace testing_ui
}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_UI_TEST_SUPPORT_H_
