// The controls of the main window, made and placed for the window's
// reference client area: the template's buttons, check boxes and legend
// labels, then the file list, the two progress bars, the legend swatches
// and the status bar.

#ifndef QUILVARDEN_UI_QT_MAIN_CONTROLS_H_
#define QUILVARDEN_UI_QT_MAIN_CONTROLS_H_

#include <map>

class QTableView;
class QWidget;

namespace quilvarden {

class FileListModel;
class PartsStatusBar;

struct MainControls {
  std::map<int, QWidget*> by_id;  // every control, by its id
  QTableView* list = nullptr;
  PartsStatusBar* status = nullptr;
};

// Makes the controls as children of `client`, which is resized to the
// reference client area; the list shows `model`.
MainControls MakeMainControls(QWidget* client, FileListModel* model);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_MAIN_CONTROLS_H_
