// The main window's status bar: three parts with fixed right edges.

#ifndef QUILVARDEN_UI_QT_STATUS_BAR_H_
#define QUILVARDEN_UI_QT_STATUS_BAR_H_

#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

namespace quilvarden {

// Parts 0 and 1 end at kStatusPartRightEdges, part 2 at the bar's end (left
// of the size grip). Each part shows one line of text; a text too long for
// its part is elided at its end, never drawn over the next part.
class PartsStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPartCount = 3;

  explicit PartsStatusBar(QWidget* parent = nullptr);

  void SetPartText(int part, const QString& text);
  QString PartText(int part) const;
  // Where status part `part` lies, in the bar's coordinates.
  QRect PartRect(int part) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceParts();

  std::array<QLabel*, kPartCount> parts_{};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_STATUS_BAR_H_
