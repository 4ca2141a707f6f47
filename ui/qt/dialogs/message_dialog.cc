/*
 * Fills the message dialog from the settings record and writes back to it only on "Set". What the
 * user types passes through the validator, which trims it to the byte limit, while the check box
 * switches the text controls on and off. OnSet hands the final state to ApplyMessageSet, whose
 * result decides whether the dialog ends. The dialog keeps only a pointer to the record, which
 * must outlive it.
 */
#include "ui/qt/dialogs/message_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/window/option_rules.h"

namespace quilvarden {

MessageEditValidator::MessageEditValidator(QLineEdit* edit) : QValidator(edit) {
  connect(edit, &QLineEdit::textChanged, this,
          [this](const QString& text) { accepted_ = text.toStdString(); });
}

QValidator::State MessageEditValidator::validate(QString& input,
                                                 int& pos) const {
  const std::string edited = input.toStdString();
  // The limit counts UTF-8 bytes, not characters: 26 two-byte Cyrillic letters are 52 bytes and go
  // over 50.
  if (edited.size() <= kFunnyMessageMax) return Acceptable;
  // `pos` counts UTF-16 units, so it is turned into a byte offset here and back below: after
  // "файл" it is 4, or 8 bytes.
  const size_t cursor = input.left(pos).toStdString().size();
  const FittedEdit fitted = FitMessageEdit(accepted_, edited, cursor);
  input = QString::fromStdString(fitted.text);
  pos = QString::fromStdString(fitted.text.substr(0, fitted.cursor)).size();
  return Acceptable;
}

MessageDialog::MessageDialog(QWidget* owner, SettingsRecord* settings)
    : OptionDialog(owner, MessageDialogTemplate(settings->language)),
      settings_(settings) {
  QLineEdit* box = edit();
  // Installed before the first setText, so that textChanged gives the validator the stored text as
  // its starting point.
  box->setValidator(new MessageEditValidator(box));
  const MessageDialogState state = InitialMessageState(*settings_);
  box->setText(QString::fromStdString(state.text));
  no_message_box()->setChecked(state.no_message);
  // Called directly because toggled is not connected yet, and would not fire for an unchanged box.
  EnableTextControls(state.text_controls_enabled);

  connect(default_button(), &QPushButton::clicked, this,
          [this] { edit()->setText(QString::fromUtf8(kDefaultFunnyMessage)); });
  connect(no_message_box(), &QCheckBox::toggled, this, [this](bool checked) {
    EnableTextControls(TextControlsEnabled(checked));
  });
  connect(set_button(), &QPushButton::clicked, this, &MessageDialog::OnSet);
}

MessageDialog::~MessageDialog() = default;

QLabel* MessageDialog::label() const {
  return static_cast<QLabel*>(control(kOptionIdLabel));
}
QLineEdit* MessageDialog::edit() const {
  return static_cast<QLineEdit*>(control(kOptionIdEdit));
}
QPushButton* MessageDialog::default_button() const {
  return static_cast<QPushButton*>(control(kOptionIdDefaultText));
}
QCheckBox* MessageDialog::no_message_box() const {
  return static_cast<QCheckBox*>(control(kOptionIdNoMessage));
}
QPushButton* MessageDialog::set_button() const {
  return static_cast<QPushButton*>(control(kOptionIdSet));
}

void MessageDialog::EnableTextControls(bool enabled) {
  label()->setEnabled(enabled);
  edit()->setEnabled(enabled);
  default_button()->setEnabled(enabled);
}

void MessageDialog::OnSet() {
  if (ApplyMessageSet(no_message_box()->isChecked(),
                      edit()->text().toStdString(), settings_)) {
    End();
  }
}

}  // namespace quilvarden
