#include "ui/qt/file_list_view.h"

#include <QItemSelectionModel>

namespace quilvarden {

FileListView::FileListView(QWidget* parent) : QTableView(parent) {}

void FileListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start,
                                        int end) {
  // The base view would move the current index to a neighbour and, with
  // single selection, select it. Without a current index it leaves the
  // selection to what the removal itself does.
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.parent() == parent &&
      current.row() >= start && current.row() <= end) {
    selectionModel()->setCurrentIndex(QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
  }
  QTableView::rowsAboutToBeRemoved(parent, start, end);
}

}  // namespace quilvarden
