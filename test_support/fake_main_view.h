// A MainView for the controller's tests: it records what the window would
// show, answers the message boxes from a script, and keeps the timers and
// the posted tasks for the test to deliver itself.

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_MAIN_VIEW_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_MAIN_VIEW_H_

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/controller/main_view.h"

namespace quilvarden {

class FakeMainView : public MainView {
 public:
  // What the screen shows.
  std::map<int, std::string> control_texts;
  std::string headers[3];
  std::string files_total, size_total, activity;
  std::vector<Activity> activities;
  Language menu_language = Language::kRussian;
  std::vector<MenuEntry> menu;
  int menus_shown = 0;
  std::map<int, bool> menu_checks;  // from the last menu and SetMenuChecked
  // Commands that can be chosen, from the last menu and EnableMenuCommand.
  std::map<int, bool> menu_enabled;
  std::optional<Language> language;
  std::map<int, bool> shown, enabled, checked;
  std::map<int, BarRange> bars;
  std::map<ViewTimer, int> timers;  // running timers and their intervals

  // The boxes asked, in order, and the answers given to Yes/No boxes
  // (No once none is left).
  std::vector<MessageRequest> asked;
  // The boxes open now, innermost last; UpdateMessage changes them only
  // when `updates_boxes`.
  std::vector<MessageRequest> open_boxes;
  bool updates_boxes = true;
  std::deque<bool> answers;
  std::function<void()> while_asking;

  std::vector<std::pair<OptionDialogId, SettingsRecord*>> dialogs;
  std::function<void(SettingsRecord*)> while_in_dialog;
  std::vector<Language> about_opened;

  // The save dialogs asked, and the answers given in turn: a path and the
  // index of the type chosen (cancelled once none is left).
  std::vector<SaveRequest> save_asked;
  std::deque<std::pair<std::string, size_t>> save_answers;

  ClosingState closing_state;
  int close_requests = 0;
  // When set, RequestClose goes to its CloseRequested as the window would.
  MainController* controller = nullptr;
  std::optional<CloseDecision> last_close;

  // Runs the tasks posted so far, in order.
  void RunPosted() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> lock(posted_mu_);
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
  }
  // Waits until a task has been posted; false after ten seconds.
  bool WaitPosted() {
    std::unique_lock<std::mutex> lock(posted_mu_);
    return posted_ready_.wait_for(lock, std::chrono::seconds(10),
                                  [this] { return !posted_.empty(); });
  }
  // Runs the tasks posted, as they come, until `controller` no longer
  // lists a drop (its messages answered); false when nothing was posted
  // for ten seconds meanwhile.
  bool FinishListing(MainController& lister) {
    while (lister.listing()) {
      if (!WaitPosted()) return false;
      RunPosted();
    }
    return true;
  }
  // As FinishListing, until `controller` walks no drop any more, whatever
  // messages of walks that ended are open.
  bool FinishWalks(MainController& lister) {
    while (lister.walking()) {
      if (!WaitPosted()) return false;
      RunPosted();
    }
    return true;
  }
  // Fires `timer` once, as the window would, when it is running.
  bool Fire(ViewTimer timer) {
    if (timers.count(timer) == 0 || controller == nullptr) return false;
    if (timer == ViewTimer::kRunTick) timers.erase(timer);
    controller->TimerFired(timer);
    return true;
  }

  void SetControlText(int id, const std::string& text) override {
    control_texts[id] = text;
  }
  void SetColumnHeader(int column, const std::string& text) override {
    headers[column] = text;
  }
  void ShowTotals(const std::string& files, const std::string& size) override {
    files_total = files;
    size_total = size;
  }
  void ShowActivity(const std::string& text) override { activity = text; }
  void ActivityShown(Activity a) override { activities.push_back(a); }
  void ShowMenu(Language l, const std::vector<MenuEntry>& entries) override {
    menu_language = l;
    menu = entries;
    ++menus_shown;
    menu_checks.clear();
    menu_enabled.clear();
    std::function<void(const std::vector<MenuEntry>&)> note =
        [&](const std::vector<MenuEntry>& items) {
          for (const MenuEntry& e : items) {
            if (e.checkable) menu_checks[e.command] = e.checked;
            if (e.command != 0) menu_enabled[e.command] = e.enabled;
            note(e.items);
          }
        };
    note(entries);
  }
  void SetMenuChecked(int command, bool on) override {
    menu_checks[command] = on;
  }
  void EnableMenuCommand(int command, bool on) override {
    menu_enabled[command] = on;
  }
  bool AskSavePath(const SaveRequest& request, std::string* path,
                   size_t* type) override {
    save_asked.push_back(request);
    if (save_answers.empty()) return false;
    *path = save_answers.front().first;
    *type = save_answers.front().second;
    save_answers.pop_front();
    return true;
  }
  void ShowLanguage(Language l) override { language = l; }
  void ShowControl(int id, bool on) override { shown[id] = on; }
  void EnableControl(int id, bool on) override { enabled[id] = on; }
  bool IsChecked(int id) override { return checked[id]; }
  void SetChecked(int id, bool on) override { checked[id] = on; }
  void ShowBar(int id, const BarRange& range) override { bars[id] = range; }
  bool Ask(const MessageRequest& request) override {
    asked.push_back(request);
    open_boxes.push_back(request);
    if (while_asking) while_asking();
    open_boxes.pop_back();
    if (request.buttons != MessageButtons::kYesNo) return false;
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  bool UpdateMessage(const MessageRequest& request) override {
    if (!updates_boxes || open_boxes.empty() ||
        open_boxes.back().caption != request.caption) {
      return false;
    }
    open_boxes.back().text = request.text;
    return true;
  }
  void StartTimer(ViewTimer timer, int interval_ms) override {
    timers[timer] = interval_ms;
  }
  void StopTimer(ViewTimer timer) override { timers.erase(timer); }
  void OpenAbout(Language l) override { about_opened.push_back(l); }
  void RunOptionDialog(OptionDialogId dialog, SettingsRecord* s) override {
    dialogs.emplace_back(dialog, s);
    if (while_in_dialog) while_in_dialog(s);
  }
  ClosingState ReadClosingState() override { return closing_state; }
  void RequestClose() override {
    ++close_requests;
    if (controller != nullptr) last_close = controller->CloseRequested();
  }
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(posted_mu_);
    posted_.push_back(std::move(task));
    posted_ready_.notify_all();
  }

 private:
  std::mutex posted_mu_;
  std::condition_variable posted_ready_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_MAIN_VIEW_H_
