// The view of the file list.

#ifndef QUILVARDEN_UI_QT_FILE_LIST_VIEW_H_
#define QUILVARDEN_UI_QT_FILE_LIST_VIEW_H_

#include <QTableView>

namespace quilvarden {

// A table view in which a removal never selects a row by itself: when the
// row with the current index is removed, by the Delete key or by a run,
// no row is selected afterwards and there is no current row, so a second
// Delete removes nothing the user did not choose. A selected row that is
// not removed stays selected.
class FileListView : public QTableView {
  Q_OBJECT
 public:
  explicit FileListView(QWidget* parent = nullptr);

 protected:
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start,
                            int end) override;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_FILE_LIST_VIEW_H_
