// The animated About window.

#ifndef QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_
#define QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_

#include <cstdint>

#include <QWidget>

namespace quilvarden {

// A tool window owned by the main window, in the language given at opening;
// it deletes itself when closed and is destroyed with its owner. The main
// window keeps at most one (a QPointer) and raises it instead of opening a
// second.
class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  AboutWindow(QWidget* owner, uint8_t language);
  ~AboutWindow() override;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_
