// The two option dialogs of the main window's menu.

#ifndef QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOGS_H_
#define QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOGS_H_

#include "core/settings/settings_record.h"

class QWidget;

namespace quilvarden {

// Runs the overwrite passes dialog modally, owned by `owner`, in the language
// of `settings`. A valid "Set" stores the count into `settings` (not to the
// settings store). Returns when the dialog has ended.
void RunPassesDialog(QWidget* owner, SettingsRecord* settings);

// Runs the funny message dialog the same way; a valid "Set" stores the text
// and its length into `settings`.
void RunMessageDialog(QWidget* owner, SettingsRecord* settings);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOGS_H_
