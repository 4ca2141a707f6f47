#include "ui/qt/dialogs/option_dialogs.h"

#include <QPointer>

#include "ui/qt/dialogs/message_dialog.h"
#include "ui/qt/dialogs/passes_dialog.h"

namespace quilvarden {
namespace {

// Runs `dialog` in its own event loop; it may already be gone afterwards
// if its owner was destroyed meanwhile.
template <typename Dialog>
void RunModal(Dialog* made) {
  QPointer<Dialog> dialog(made);
  dialog->exec();
  delete dialog.data();
}

}  // namespace

void RunPassesDialog(QWidget* owner, SettingsRecord* settings) {
  RunModal(new PassesDialog(owner, settings));
}

void RunMessageDialog(QWidget* owner, SettingsRecord* settings) {
  RunModal(new MessageDialog(owner, settings));
}

}  // namespace quilvarden
