// The frame both option dialogs share.

#ifndef QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOG_H_
#define QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOG_H_

#include <QDialog>
#include <QFont>
#include <map>

#include "core/window/option_templates.h"

class QCloseEvent;
class QKeyEvent;

namespace quilvarden {

// The one font of the main window, its message boxes and the option
// dialogs: a sans-serif face with the metrics of the small dialog font the
// layouts were made for (an average character of 6 x 13 pixels), 11 pixels
// high, so every text fits its control.
QFont WindowFont();

// A dialog built from a template of the core: its client size and every
// control at its place, dialog units turned into pixels. It is window-modal
// to its owner (the owner takes no input while it is open; the event loop,
// and with it a kill run, goes on), has no default button and no control
// with the focus when it opens. Enter and Escape do nothing; the close box,
// the window menu's Close and Alt+F4 end it; a subclass ends it with End()
// after a valid "Set".
class OptionDialog : public QDialog {
  Q_OBJECT
 public:
  OptionDialog(QWidget* owner, const OptionDialogTemplate& layout);
  ~OptionDialog() override;

  // The control with template identifier `id` (a QLabel, QLineEdit,
  // QPushButton or QCheckBox), or nullptr when the dialog has none.
  QWidget* control(int id) const;

 public slots:
  // Escape and any other request to cancel: nothing happens.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  // Ends the dialog; its result is not used.
  void End();

 private:
  std::map<int, QWidget*> controls_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_OPTION_DIALOG_H_
