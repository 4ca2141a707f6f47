// The funny message dialog.

#ifndef QUILVARDEN_UI_QT_DIALOGS_MESSAGE_DIALOG_H_
#define QUILVARDEN_UI_QT_DIALOGS_MESSAGE_DIALOG_H_

#include <QValidator>
#include <string>

#include "core/settings/settings_record.h"
#include "ui/qt/dialogs/option_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quilvarden {

// Keeps a line edit's text within the funny message's 50 bytes of UTF-8:
// of what is typed, pasted or dropped only as much as fits is kept, cut
// between characters, and the text around it stays as it was. It follows
// the edit's text through textChanged, so it is made for one edit box.
class MessageEditValidator : public QValidator {
  Q_OBJECT
 public:
  explicit MessageEditValidator(QLineEdit* edit);
  State validate(QString& input, int& pos) const override;

 private:
  std::string accepted_;  // the edit's text as last accepted, UTF-8
};

// Shows the stored text (also when the message is switched off), "No
// message" checked when the stored length is 0, and the label, the edit box
// and "Default text" enabled exactly when that box is unchecked. "Default
// text" fills in the default message; "Set" stores as ApplyMessageSet says
// and ends the dialog unless the text is empty with "No message" unchecked.
// Nothing reaches `settings` before "Set".
class MessageDialog : public OptionDialog {
  Q_OBJECT
 public:
  MessageDialog(QWidget* owner, SettingsRecord* settings);
  ~MessageDialog() override;

  QLabel* label() const;
  QLineEdit* edit() const;
  QPushButton* default_button() const;
  QCheckBox* no_message_box() const;
  QPushButton* set_button() const;

 private:
  void EnableTextControls(bool enabled);
  void OnSet();

  SettingsRecord* settings_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_MESSAGE_DIALOG_H_
