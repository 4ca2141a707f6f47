// The overwrite passes dialog.

#ifndef QUILVARDEN_UI_QT_DIALOGS_PASSES_DIALOG_H_
#define QUILVARDEN_UI_QT_DIALOGS_PASSES_DIALOG_H_

#include "core/settings/settings_record.h"
#include "ui/qt/dialogs/option_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quilvarden {

// Shows the stored count (unsigned) in an edit box that takes up to ten
// digits and nothing else, typed or pasted. "Set" with a count of 1 to
// 2147483647 stores it into `settings` and ends the dialog; anything else
// leaves the record and the dialog as they were. The language is that of
// `settings` when the dialog is made.
class PassesDialog : public OptionDialog {
  Q_OBJECT
 public:
  PassesDialog(QWidget* owner, SettingsRecord* settings);
  ~PassesDialog() override;

  QLabel* label() const;
  QLineEdit* edit() const;
  QPushButton* set_button() const;

 private:
  void OnSet();

  SettingsRecord* settings_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_PASSES_DIALOG_H_
