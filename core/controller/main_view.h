// What the main window's controller asks of a window: each front end (the
// Qt window, the Win32 dialog) implements it by drawing what it is told and
// forwarding what the user does to the MainController. A view holds no rule
// of its own: which text a control shows, what a command does, when a
// message box is asked and what a close stores are all the controller's.

#ifndef QUILVARDEN_CORE_CONTROLLER_MAIN_VIEW_H_
#define QUILVARDEN_CORE_CONTROLLER_MAIN_VIEW_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/engine/run_view.h"
#include "core/settings/settings_record.h"
#include "core/texts/language.h"
#include "core/window/placement.h"
#include "core/window/progress_scale.h"

namespace quilvarden {

enum class MessageIcon : uint8_t { kQuestion, kWarning, kError };
enum class MessageButtons : uint8_t { kOk, kYesNo };

// One message box. `owned`: owned by the main window (modal to it);
// otherwise it has no owner window. Texts are UTF-8.
struct MessageRequest {
  bool owned = false;
  MessageIcon icon = MessageIcon::kWarning;
  MessageButtons buttons = MessageButtons::kOk;
  std::string caption;
  std::string text;
};

// The two timers of the main window. The run tick fires once per start;
// the progress poll fires every interval until it is stopped.
enum class ViewTimer : uint8_t { kRunTick, kProgressPoll };

// The option dialogs the menu opens.
enum class OptionDialogId : uint8_t { kFunnyMessage, kPasses };

// One entry of the menu bar: a command (command != 0) or a popup with its
// own entries. "&" in a label marks the access key.
struct MenuEntry {
  int command = 0;
  std::string label;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;  // false: shown greyed, and cannot be chosen
  std::vector<MenuEntry> items;
};

// One type of file a save dialog offers: its label as the dialog lists it
// ("Text (*.txt)") and the extension of its names, without the dot.
struct SaveFileType {
  std::string label;
  std::string extension;
};

// A save dialog: its caption, the name it offers, and the types of file
// it lets the user choose between (the first one chosen at first).
struct SaveRequest {
  std::string caption;
  std::string name;
  std::vector<SaveFileType> types;
};

// The window's state that a close records.
struct ClosingState {
  // The normal (restored) rectangle inside the frame, in screen
  // coordinates, and the frame around it.
  WindowBox normal_inner;
  FrameSize frame;
  bool maximized = false;
  bool minimized = false;
  std::array<int32_t, 3> column_widths = {0, 0, 0};
};

// Every member is called on the window's thread, except Post.
class MainView {
 public:
  virtual ~MainView() = default;

  // The text of the template control `id` (a button, check box or label).
  virtual void SetControlText(int id, const std::string& text) = 0;
  // The header of list column 0, 1 or 2.
  virtual void SetColumnHeader(int column, const std::string& text) = 0;
  // Status-bar part 0 and 1: the list's totals. The list shows the rows the
  // totals count once this returns.
  virtual void ShowTotals(const std::string& files,
                          const std::string& size) = 0;
  // Status-bar part 2 (empty: cleared).
  virtual void ShowActivity(const std::string& text) = 0;
  // The run's `activity` has just been shown; nothing more to draw. A front
  // end may note it (a benchmark hook).
  virtual void ActivityShown(Activity) {}
  // Replaces the menu bar with `menu`, in `language`.
  virtual void ShowMenu(Language language,
                        const std::vector<MenuEntry>& menu) = 0;
  virtual void SetMenuChecked(int command, bool checked) = 0;
  // Menu command `command` can be chosen, or is shown greyed. The default
  // does nothing.
  virtual void EnableMenuCommand(int command, bool enabled) {
    (void)command;
    (void)enabled;
  }
  // The texts are now in `language`: the window's own texts that the
  // controller does not give (the toolkit's buttons, for one) follow it.
  virtual void ShowLanguage(Language language) = 0;

  virtual void ShowControl(int id, bool shown) = 0;
  virtual void EnableControl(int id, bool enabled) = 0;
  // Check boxes.
  virtual bool IsChecked(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // Progress bar `id` at `range`.
  virtual void ShowBar(int id, const BarRange& range) = 0;

  // Shows the box and waits for it; true only when Yes was chosen.
  virtual bool Ask(const MessageRequest& request) = 0;
  // While the box of the innermost Ask still open has `request`'s caption,
  // shows `request`'s text in it instead and answers true; false when
  // there is no such box or the view cannot change an open box.
  virtual bool UpdateMessage(const MessageRequest& request) = 0;

  // (Re)starts `timer` at `interval_ms` (0: as soon as waiting events are
  // handled); the view calls MainController::TimerFired when it fires, and
  // stops the run tick before it does.
  virtual void StartTimer(ViewTimer timer, int interval_ms) = 0;
  virtual void StopTimer(ViewTimer timer) = 0;

  // Opens the About window in `language`, or brings the open one forward.
  virtual void OpenAbout(Language language) = 0;
  // Runs the option dialog modally over `settings`, which it changes when
  // the user accepts.
  virtual void RunOptionDialog(OptionDialogId dialog,
                               SettingsRecord* settings) = 0;

  // Asks where to save a file with the system's own save dialog, owned by
  // the main window, which asks before a file is replaced. True with the
  // path chosen (exact bytes, as the Env spells paths) and the index in
  // `request.types` of the type chosen; false when the user cancelled. The
  // default asks nothing and answers false.
  virtual bool AskSavePath(const SaveRequest& request, std::string* path,
                           size_t* type) {
    (void)request;
    (void)path;
    (void)type;
    return false;
  }

  // What a close records of the window as it is now.
  virtual ClosingState ReadClosingState() = 0;
  // Closes the window as its close box does (MainController::CloseRequested
  // then decides).
  virtual void RequestClose() = 0;

  // Any thread: runs `task` on the window's thread, or drops it when the
  // window has gone.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CONTROLLER_MAIN_VIEW_H_
