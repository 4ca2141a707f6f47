// The Win32 program's one permanent window: a modeless dialog made from
// dialog resource 1, completed with the file list, the two progress bars,
// the legend swatches and the status bar, with its menu.

#ifndef QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
#define QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/holder_lookup.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/language.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "ui/win32/about_window.h"
#include "ui/win32/run_panel.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The main window. It holds references to the program-wide state that the
// application owns and owns the run control, whose view is the window's
// RunPanel. Each file of a run is written on the worker's thread; its
// completion comes back to the window's thread as a posted message. Closing
// the window (close box, "Exit", Alt+F4) copies its placement, check boxes
// and column widths into the settings record and destroys it; the
// destruction posts the quit message that ends the message loop.
class MainWindow final : public FileListObserver {
 public:
  // `extra` holds the options stored beside the record, as loaded at start;
  // the window's menu changes and stores them.
  MainWindow(HINSTANCE instance, Env& env, SettingsRecord& settings,
             Texts& texts, FileList& files, FillPool& fill,
             ExtraOptions& extra);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window from its template, places it from the settings
  // record (clamped to the work area of its monitor), shows it and accepts
  // drops. False when the window cannot be made.
  bool Create();

  // Lists `paths` (UTF-8, as the system names them) exactly as a drop of
  // them: the rows and the totals, then the table-full message and one
  // message when anything was left out. `handed_off`: the files came from a
  // second start; during a run the new rows wait for the next run.
  void AcceptPaths(const std::vector<std::string>& paths,
                   bool handed_off = false);

  // Whether `message` is for this window's dialog manager (keyboard
  // navigation); the message loop then does not dispatch it itself.
  bool PreTranslate(MSG* message);

  HWND hwnd() const { return hwnd_; }
  HWND Control(int id) const;
  KillRun& Run() { return kill_run_; }
  const LayoutTable& Layout() const { return layout_; }
  AboutWindow& About() { return about_; }
  bool IsClosed() const { return run_panel_.window_closed(); }
  // The window was closed a second time while the worker still held a file
  // (a file system that does not answer): the process must end without
  // waiting for the worker.
  bool WorkerAbandoned() const { return worker_abandoned_; }
  void SetMessageBox(MessageBoxFunction function) {
    run_panel_.SetMessageBox(std::move(function));
  }
  // Whether destroying the window posts the quit message (on by default).
  void SetQuitOnDestroy(bool quit) { quit_on_destroy_ = quit; }

  // FileListObserver: the virtual list follows the rows.
  void RowsInserted(size_t first, size_t count) override;
  void RowChanged(size_t index) override;
  void RowRemoved(size_t index) override;
  void RowsCleared() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialise();
  void BuildControls();
  void RecordLayout();
  void BuildMenu();
  void SetControlTexts();
  void Place();
  void ApplyLayout(int width, int height);
  void Command(int id);
  void SwitchTo(Language language);
  INT_PTR Notify(NMHDR* header);
  LRESULT RowCustomDraw(NMLVCUSTOMDRAW* draw) const;
  void FillDisplayInfo(NMLVDISPINFOW* info);
  // The row's tooltip: for the status column the status text, else the
  // whole path and what the core adds about the file.
  void FillInfoTip(NMLVGETINFOTIPW* tip) const;
  void Close();

  HINSTANCE instance_;
  Env& env_;
  SettingsRecord& settings_;
  Texts& texts_;
  FileList& files_;
  ExtraOptions& extra_options_;
  // The run's view and the target of what the worker and the lookup post;
  // it goes after both.
  RunPanel run_panel_;
  std::unique_ptr<ThreadKillWorker> worker_;
  KillRun kill_run_;

  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
  HWND file_bar_ = nullptr;
  HWND total_bar_ = nullptr;
  HWND read_only_swatch_ = nullptr;
  HWND hidden_swatch_ = nullptr;
  HWND status_ = nullptr;
  HBRUSH read_only_brush_ = nullptr;
  HBRUSH hidden_brush_ = nullptr;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  LayoutTable layout_;
  AboutWindow about_;
  // The text handed to the list for the cell it asked for last.
  std::wstring cell_text_;
  // Who holds the files of busy rows; it posts its answers to the panel,
  // and goes before the window does.
  std::unique_ptr<HolderLookup> holders_;

  bool worker_abandoned_ = false;
  bool quit_on_destroy_ = true;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
