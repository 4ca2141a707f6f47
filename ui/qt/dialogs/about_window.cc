#include "ui/qt/dialogs/about_window.h"

namespace quilvarden {

AboutWindow::AboutWindow(QWidget* owner, uint8_t)
    : QWidget(owner, Qt::Tool) {
  setAttribute(Qt::WA_DeleteOnClose);
}
AboutWindow::~AboutWindow() = default;

}  // namespace quilvarden
