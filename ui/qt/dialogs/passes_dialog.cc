/*
 * Shows the stored pass count as text and stores a new one on "Set". The length limit and the
 * validator decide what can be typed, ApplyPassesSet what can be stored, so a text such as "0" can
 * be typed and still be refused. The record is only pointed to and must outlive the dialog.
 */
#include "ui/qt/dialogs/passes_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "core/window/option_rules.h"

namespace quilvarden {
namespace {

// Lets the edit box hold only what IsPassesEditText allows; an edit that
// would leave anything else is refused whole.
class PassesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Never Intermediate: Invalid makes the line edit restore its previous text.
    return IsPassesEditText(input.toStdString()) ? Acceptable : Invalid;
  }
};

}  // namespace

PassesDialog::PassesDialog(QWidget* owner, SettingsRecord* settings)
    : OptionDialog(owner, PassesDialogTemplate(settings->language)),
      settings_(settings) {
  QLineEdit* box = edit();
  box->setMaxLength(static_cast<int>(kPassesEditMaxChars));
  box->setValidator(new PassesValidator(box));
  box->setText(QString::fromStdString(PassesEditText(settings_->passes)));
  connect(set_button(), &QPushButton::clicked, this, &PassesDialog::OnSet);
}

PassesDialog::~PassesDialog() = default;

QLabel* PassesDialog::label() const {
  return static_cast<QLabel*>(control(kOptionIdLabel));
}
QLineEdit* PassesDialog::edit() const {
  return static_cast<QLineEdit*>(control(kOptionIdEdit));
}
QPushButton* PassesDialog::set_button() const {
  return static_cast<QPushButton*>(control(kOptionIdSet));
}

void PassesDialog::OnSet() {
  // A refused count leaves the dialog open for another try.
  if (ApplyPassesSet(edit()->text().toStdString(), settings_)) End();
}

}  // namespace quilvarden
