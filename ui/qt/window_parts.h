// Parts of the main window that are drawing alone: its message boxes, its
// menu bar from the controller's entries, the screens it may open on, and
// the benchmark hook's log.

#ifndef QUILVARDEN_UI_QT_WINDOW_PARTS_H_
#define QUILVARDEN_UI_QT_WINDOW_PARTS_H_

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/controller/main_view.h"
#include "core/engine/run_view.h"
#include "core/window/placement.h"

class QAction;
class QMenuBar;
class QMessageBox;
class QObject;
class QWidget;

namespace quilvarden {

// Shows `request` as a modal QMessageBox, owned by `window` when the
// request says so, in the window's font; true only when Yes was chosen.
// While it is open the box is the last of `open`.
bool AskWithMessageBox(QWidget& window, const MessageRequest& request,
                       std::vector<QMessageBox*>* open);
// Shows `request`'s text in the innermost of `open` when its caption is
// `request`'s; false when there is no such box.
bool UpdateOpenMessageBox(const std::vector<QMessageBox*>& open,
                          const MessageRequest& request);

// Asks where to save with a QFileDialog owned by `window`, offering
// `request`'s name and its types as name filters (the first one selected);
// the type selected gives the extension added to a name typed without
// one, and the dialog asks before a file is replaced. True with the path
// (as the file system spells it) and the index of the type selected.
bool AskSaveWithDialog(QWidget& window, const SaveRequest& request,
                       std::string* path, size_t* type);

// A menu bar for `parent` with `menu`'s popups and commands; each command
// chosen calls `chosen` with its id, and `actions` maps each id to its
// action.
QMenuBar* BuildMenuBar(QWidget* parent, const std::vector<MenuEntry>& menu,
                       const std::function<void(int)>& chosen,
                       std::map<int, QAction*>* actions);

// The screens, the primary one first, with their whole and available areas.
std::vector<ScreenArea> Screens();

// Benchmark hook, for bench/window_kill.sh only: the file named by the
// environment variable QUILVARDEN_BENCH_LOG when the log was made, or
// none. When set, Note appends one line "<steady clock, ns> <activity>" to
// it once `context`'s thread has handled what led to it. Unset, it does
// nothing at all.
class BenchLog {
 public:
  explicit BenchLog(QObject* context);
  void Note(Activity activity);

 private:
  QObject* context_;
  QString path_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_WINDOW_PARTS_H_
