// The program-wide state of one instance and the rules of its start-up, its
// menu commands that change the settings, and its shutdown. A front end owns
// one Program, builds its window over the state it holds, and carries out
// what Start decides; nothing here is global, so two instances can live side
// by side in one process.

#ifndef QUILVARDEN_CORE_PROGRAM_PROGRAM_H_
#define QUILVARDEN_CORE_PROGRAM_PROGRAM_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "core/engine/fill_pool.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/language.h"
#include "core/texts/string_table.h"

namespace quilvarden {

// What a start does after the settings are read.
enum class StartDecision : uint8_t {
  kRun,      // open the main window
  kHandOff,  // hand the files to the instance that runs, then end
  kEnd,      // end at once: nothing shown, nothing stored
};

class Program {
 public:
  // `env` must outlive the program.
  explicit Program(Env& env);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up up to the single-instance rule, in this order: the instance
  // marker, the fill pool's odd-word mask from the tick count, the settings.
  // With settings read from the store, "Allow Only One Instance" on and
  // another instance running, a start with files hands them over and one
  // without ends; any other start runs. Call once.
  StartDecision Start(bool with_files);

  // The rest of start-up for a start that runs (after kRun, or after a
  // hand-off that could not be made): the texts of the record's language,
  // an empty file list, the fill pool and the options stored beside the
  // record. Call once, after Start.
  void Prepare();

  // Stores the settings record. Once, when a start that ran ends.
  void Shutdown();

  Env& env() { return env_; }
  SettingsRecord& settings() { return settings_; }
  // Valid after Prepare.
  Texts& texts() { return *texts_; }
  FileList& files() { return *files_; }
  FillPool& fill() { return fill_; }
  // The options stored beside the record ("Verify after writing"), as read
  // by Prepare; the window's menu commands change and store them.
  ExtraOptions& extra_options() { return extra_options_; }
  // Whether the settings were read from the store at start-up.
  bool loaded_settings() const { return loaded_; }
  // Whether another instance was running when this one started.
  bool other_instance() const { return other_instance_; }

 private:
  Env& env_;
  SettingsRecord settings_;
  bool loaded_ = false;
  bool other_instance_ = false;
  std::optional<Texts> texts_;
  std::unique_ptr<FileList> files_;
  FillPool fill_;
  ExtraOptions extra_options_;
};

// The menu command "Allow Only One Instance": flips the option and stores
// the settings at once. Returns the option's new state.
bool ToggleOneInstance(Env& env, SettingsRecord& settings);

// The menu commands of the language: when `language` is not the record's,
// sets it, reloads `texts` and stores the settings at once. Returns whether
// it changed (the front end then shows its texts again).
bool SwitchLanguage(Env& env, SettingsRecord& settings, Texts& texts,
                    Language language);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_PROGRAM_PROGRAM_H_
