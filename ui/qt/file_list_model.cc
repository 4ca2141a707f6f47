/*
 * Presents a FileList as a three-column Qt table and colours its selected rows. The list reports
 * its changes through observer calls; inserts and clears reach the views at once, while changed
 * and removed rows are gathered and announced together when one shared timer fires. Until then the
 * views still count the removed rows, so the model keeps a single gap of waiting rows and
 * translates between view rows and list rows around it. Changed rows are stored as view rows and
 * must be announced before the gap closes.
 */
#include "ui/qt/file_list_model.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QString>
#include <algorithm>

#include "core/texts/group_digits.h"
#include "core/window/row_colours.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/row_tip.h"

namespace quilvarden {

namespace {

// The column count 3 and last column 2 are written out in columnCount, headerData, SetHeader and
// FlushChanged, so a new column means changing those too.
constexpr int kColumnPath = 0;
constexpr int kColumnSize = 1;
constexpr int kColumnStatus = 2;

Qt::Alignment ColumnAlignment(int column) {
  switch (column) {
    case kColumnSize:
      return Qt::AlignRight | Qt::AlignVCenter;
    case kColumnStatus:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

// Replaces control characters one for one, so a file name containing them stays on one line and
// the text keeps its length.
QString DisplayPath(const std::string& path) {
  QString text = FromUtf8View(path);
  for (QChar& c : text) {
    const char16_t code = c.unicode();
    if (code == 0x0A) {
      // The shipped fonts draw no control pictures; this arrow they do.
      c = QChar(kNewlineSymbol);
    } else if (code < 0x20) {
      // The control pictures lie in the same order as the codes: a tab, 0x09, becomes 0x2409.
      c = QChar(static_cast<char16_t>(0x2400 + code));
    } else if (code == 0x7F) {
      // DEL needs its own case because its picture does not follow the offset: 0x2400 + 0x7F would
      // be 0x247F, another character.
      c = QChar(static_cast<char16_t>(0x2421));
    }
  }
  return text;
}

// Rows already in the list are counted from the start, as no insert will be reported for them. The
// list is held by reference and must outlive the model, whose destructor still calls it.
FileListModel::FileListModel(FileList& files, const Texts& texts,
                             QObject* parent)
    : QAbstractTableModel(parent),
      files_(files),
      texts_(texts),
      shown_rows_(files.size()) {
  removal_timer_.setSingleShot(true);
  removal_timer_.setInterval(kRemovalBatchMs);
  connect(&removal_timer_, &QTimer::timeout, this,
          &FileListModel::FlushRemoved);
  files_.SetObserver(this);
}

FileListModel::~FileListModel() { files_.SetObserver(nullptr); }

// Counts the rows the views have been told of, not the list's size: Qt needs this number to change
// only between the begin and end calls.
int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_rows_);
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  size_t r = 0;
  // A removed row waiting for its announcement shows nothing.
  if (!ListRow(index.row(), &r)) return QVariant();
  const FileRow& row = files_.row(r);
  switch (role) {
    case Qt::ToolTipRole:
      if (index.column() == kColumnPath) {
        return PathToolTip(row, texts_.language(), holders_);
      }
      // The size column has no tip of its own and falls through to the text of its cell.
      if (index.column() == kColumnStatus) return StatusToolTip(row, holders_);
      [[fallthrough]];
    case Qt::DisplayRole:
      switch (index.column()) {
        case kColumnPath:
          return DisplayPath(row.path);
        case kColumnSize:
          return QString::fromStdString(FormatCount(row.size));
        case kColumnStatus: {
          const std::string_view text =
              StatusText(row.status_language, row.status);
          return FromUtf8View(text);
        }
      }
      return QVariant();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ColumnAlignment(index.column()));
    case Qt::ForegroundRole: {
      const RowColours colours = RowColoursFor(row.attributes, row.status);
      if (!colours.has_text) return QVariant();
      return QBrush(ToQColor(colours.text));
    }
    case Qt::BackgroundRole: {
      const RowColours colours = RowColoursFor(row.attributes);
      if (!colours.has_background) return QVariant();
      return QBrush(ToQColor(colours.background));
    }
  }
  return QVariant();
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation,
                                   int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(ColumnAlignment(section));
  }
  if (role != Qt::DisplayRole || section < 0 || section > 2) return QVariant();
  return headers_[section];
}

void FileListModel::SetHeader(int column, const QString& text) {
  if (column < 0 || column > 2) return;
  headers_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

// Turns a view row into a list row, false if it has none. With a gap of two rows at 3, view rows 3
// and 4 fail and view row 5 is list row 3.
bool FileListModel::ListRow(int view_row, size_t* index) const {
  if (view_row < 0) return false;
  size_t r = static_cast<size_t>(view_row);
  if (r >= shown_rows_) return false;
  if (r >= removed_first_) {
    if (r < removed_first_ + removed_count_) return false;
    r -= removed_count_;
  }
  if (r >= files_.size()) return false;
  *index = r;
  return true;
}

// A first row above the last means nothing waits. One span covers all waiting changes: rows 4 and
// 9 are announced as 4 to 9.
void FileListModel::FlushChanged() {
  if (changed_first_ > changed_last_) return;
  const int first = static_cast<int>(changed_first_);
  const int last = static_cast<int>(changed_last_);
  changed_first_ = SIZE_MAX;
  changed_last_ = 0;
  emit dataChanged(index(first, 0), index(last, 2));
}

void FileListModel::FlushRemoved() {
  removal_timer_.stop();
  // Must come before the removal, which renumbers the rows: with a gap at 3 and 4, a change
  // waiting at view row 5 would afterwards belong to row 3.
  FlushChanged();
  if (removed_count_ == 0) return;
  const int first = static_cast<int>(removed_first_);
  beginRemoveRows(QModelIndex(), first,
                  static_cast<int>(removed_first_ + removed_count_ - 1));
  shown_rows_ -= removed_count_;
  removed_first_ = 0;
  removed_count_ = 0;
  endRemoveRows();
}

void FileListModel::RowsInserted(size_t first, size_t count) {
  if (count == 0) return;
  // Appends land after every row the view shows, removed or not.
  const size_t at = ToView(first);
  beginInsertRows(QModelIndex(), static_cast<int>(at),
                  static_cast<int>(at + count - 1));
  shown_rows_ += count;
  endInsertRows();
}

// Keeps only the pointer, so the lookup must live as long as it is set here; data() hands it to
// the tooltips.
void FileListModel::SetHolderLookup(const HolderLookup* holders) {
  holders_ = holders;
}

void FileListModel::RowChanged(size_t index) {
  const size_t at = ToView(index);
  if (at >= shown_rows_) return;
  changed_first_ = std::min(changed_first_, at);
  changed_last_ = std::max(changed_last_, at);
  // A running timer is not restarted, so a steady stream of changes cannot put off the
  // announcement.
  if (!removal_timer_.isActive()) removal_timer_.start();
}

void FileListModel::RowRemoved(size_t index) {
  size_t at = ToView(index);
  if (at >= shown_rows_) return;
  if (removed_count_ > 0) {
    // The index is a list row, which already skips the gap. With two rows waiting at 3, list row 3
    // is view row 5, so the gap becomes 3 to 5.
    if (index == removed_first_) {
      // The row just after the waiting range: the range grows down.
      ++removed_count_;
      return;
    }
    if (index + 1 == removed_first_) {
      // The row just before it: the range grows up.
      --removed_first_;
      ++removed_count_;
      return;
    }
    // Only one gap can be held, so a removal elsewhere announces the old one first. After that,
    // list and view rows have the same numbers again, and the index serves as the view row.
    FlushRemoved();
    at = index;
  }
  // The view's rows do not move until the removal is announced: waiting
  // changes keep their rows.
  removed_first_ = at;
  removed_count_ = 1;
  if (!removal_timer_.isActive()) removal_timer_.start();
}

// Drops whatever was waiting, since its row numbers mean nothing after the reset.
void FileListModel::RowsCleared() {
  removal_timer_.stop();
  changed_first_ = SIZE_MAX;
  changed_last_ = 0;
  beginResetModel();
  shown_rows_ = 0;
  removed_first_ = 0;
  removed_count_ = 0;
  endResetModel();
}

void RowColourDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A status too long for its column keeps its beginning; the tooltip
  // holds the whole text.
  if (index.column() == kColumnStatus) option->textElideMode = Qt::ElideRight;
  // Only selected rows go on: the highlight becomes a darker shade of the row's own background, so
  // its colour still shows. Rows without one keep the usual selection colours.
  if (!(option->state & QStyle::State_Selected)) return;
  const QVariant background = index.data(Qt::BackgroundRole);
  if (!background.canConvert<QBrush>()) return;
  const QColor colour = background.value<QBrush>().color();
  const QVariant foreground = index.data(Qt::ForegroundRole);
  const QColor text = foreground.canConvert<QBrush>()
                          ? foreground.value<QBrush>().color()
                          : QColor(Qt::black);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    // A factor of 135 divides the colour's brightness by 1.35, so 200 becomes about 148.
    option->palette.setColor(group, QPalette::Highlight, colour.darker(135));
    option->palette.setColor(group, QPalette::HighlightedText, text);
  }
}

}  // namespace quilvarden
