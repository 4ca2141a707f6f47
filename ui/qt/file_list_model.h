// The file list as a Qt table model: three columns over the core's rows.

#ifndef QUILVARDEN_UI_QT_FILE_LIST_MODEL_H_
#define QUILVARDEN_UI_QT_FILE_LIST_MODEL_H_

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/filelist/file_list.h"
#include "core/texts/string_table.h"

namespace quilvarden {

class HolderLookup;

// A path as the list shows it: invalid UTF-8 as U+FFFD, a newline as
// kNewlineSymbol and the other control characters (a tab) as their symbols
// from U+2400, so every name shows whole on one line. The stored bytes are
// never changed.
QString DisplayPath(const std::string& path);
// "↵", which the shipped fonts draw.
constexpr char16_t kNewlineSymbol = 0x21B5;

// Adapts a FileList to a QTableView. The model holds no copy of the rows: it
// reads them from the list on demand and follows its changes through
// FileListObserver, so a drop of any size reaches the view as one insertion.
// Columns: 0 the path (DisplayPath), 1 the grouped size, right-aligned, 2 the
// status in the language it was written in, centred. The foreground and
// background roles carry the row's colours from its attribute word.
//
// Removals and changes reach the view in batches: a view pays for every
// announced removal in proportion to all the rows it holds, and for every
// announced change with a repaint, so rows removed next to one another (a
// run deleting file after file) are gathered into one range, and the rows
// changed meanwhile into one span of rows, and both are announced at most
// kRemovalBatchMs later, or at once by FlushRemoved, or (the removals)
// before a removal elsewhere. Until then the view still counts removed
// rows and they show empty; every other row shows its own data at once to
// whoever asks, and appends reach the view at the right rows.
class FileListModel : public QAbstractTableModel, public FileListObserver {
  Q_OBJECT
 public:
  // `files` and `texts` must outlive the model. The model registers itself
  // as the list's observer and unregisters when destroyed.
  FileListModel(FileList& files, const Texts& texts, QObject* parent = nullptr);
  ~FileListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

  // The tooltips of busy rows tell what `holders` (which must outlive the
  // model, or be unset) knows of who holds their file.
  void SetHolderLookup(const HolderLookup* holders);

  // The header of `column` (0, 1 or 2) shows `text`.
  void SetHeader(int column, const QString& text);

  // Announces the changes not yet announced (one dataChanged over the rows
  // between the first and the last changed) and then the removals, so the
  // view's rows are the list's rows again. Cheap when there are none.
  void FlushRemoved();

  // The list row that view row `view_row` shows, in `*index`; false when
  // that row is removed and not yet announced, or out of range.
  bool ListRow(int view_row, size_t* index) const;

  // The longest a removal or a change waits before the view hears of it.
  static constexpr int kRemovalBatchMs = 30;

  // FileListObserver.
  void RowsInserted(size_t first, size_t count) override;
  void RowChanged(size_t index) override;
  void RowRemoved(size_t index) override;
  void RowsCleared() override;

 private:
  // The view's row that shows list row `index`.
  size_t ToView(size_t index) const {
    return index >= removed_first_ ? index + removed_count_ : index;
  }
  // Announces the waiting changes, before the view's rows move.
  void FlushChanged();

  FileList& files_;
  const Texts& texts_;
  // Rows the view knows of; lags behind the list until it is told.
  size_t shown_rows_ = 0;
  // View rows [removed_first_, removed_first_ + removed_count_) are gone
  // from the list and not yet announced.
  size_t removed_first_ = 0;
  size_t removed_count_ = 0;
  // View rows [changed_first_, changed_last_] hold every change not yet
  // announced; empty when changed_first_ > changed_last_.
  size_t changed_first_ = SIZE_MAX;
  size_t changed_last_ = 0;
  QTimer removal_timer_;
  const HolderLookup* holders_ = nullptr;
  QString headers_[3];
};

// Paints a selected row that has colours of its own in a darker shade of its
// background, so read-only and hidden rows keep showing their kind while
// selected, and cuts a status text too long for its column at its end.
class RowColourDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option,
                       const QModelIndex& index) const override;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_FILE_LIST_MODEL_H_
