#include "ui/qt/dialogs/option_dialogs.h"

namespace quilvarden {

void RunPassesDialog(QWidget*, SettingsRecord*) {}
void RunMessageDialog(QWidget*, SettingsRecord*) {}

}  // namespace quilvarden
