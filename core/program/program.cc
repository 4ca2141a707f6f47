/*
 * Takes one instance from its start decision through preparation to the final store of its
 * settings, and applies two menu commands that store at once. Start fills the record from which
 * Prepare takes the language, so the order matters.
 */
#include "core/program/program.h"

namespace quilvarden {

Program::Program(Env& env) : env_(env), fill_(env) {}

StartDecision Program::Start(bool with_files) {
  other_instance_ = env_.CreateInstanceMarker();
  fill_.SetOddWordMaskFromTickCount();
  loaded_ = LoadSettings(env_, &settings_);
  // On a first start `loaded_` is false, so the option's initial value in the record cannot end
  // the program.
  if (loaded_ && settings_.oneInstance == 1 && other_instance_) {
    return with_files ? StartDecision::kHandOff : StartDecision::kEnd;
  }
  return StartDecision::kRun;
}

void Program::Prepare() {
  texts_.emplace(settings_.language);
  files_ = std::make_unique<FileList>();
  fill_.BuildFillPool();
  extra_options_ = LoadExtraOptions(env_);
}

void Program::Shutdown() { StoreSettings(env_, settings_); }

bool ToggleOneInstance(Env& env, SettingsRecord& settings) {
  // Any value other than 1 counts as off and becomes 1.
  settings.oneInstance = settings.oneInstance == 1 ? 0 : 1;
  StoreSettings(env, settings);
  return settings.oneInstance == 1;
}

bool SwitchLanguage(Env& env, SettingsRecord& settings, Texts& texts,
                    Language language) {
  // Returns before the reload and the store, so choosing the current language writes nothing.
  if (settings.language == language) return false;
  settings.language = language;
  texts.Load(language);
  StoreSettings(env, settings);
  return true;
}

}  // namespace quilvarden
