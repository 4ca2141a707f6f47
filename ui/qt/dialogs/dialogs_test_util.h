// Helpers shared by the dialog tests.

#ifndef QUILVARDEN_UI_QT_DIALOGS_DIALOGS_TEST_UTIL_H_
#define QUILVARDEN_UI_QT_DIALOGS_DIALOGS_TEST_UTIL_H_

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <QtTest>

namespace quilvarden {

// Every label, button and check box of `dialog` whose text does not fit
// its control in the control's font and style, one line each; empty when
// all fit.
inline QString TextOverflow(QWidget* dialog) {
  QString out;
  auto check = [&out](QWidget* w, const QString& text, int needed_width) {
    const QFontMetrics m(w->font());
    if (needed_width > w->width() || m.height() > w->height()) {
      out += QString("'%1' needs %2 x %3, has %4 x %5\n")
                 .arg(text)
                 .arg(needed_width)
                 .arg(m.height())
                 .arg(w->width())
                 .arg(w->height());
    }
  };
  for (QLabel* l : dialog->findChildren<QLabel*>()) {
    const int margins = 2 * (l->margin() + l->frameWidth());
    check(l, l->text(),
          QFontMetrics(l->font()).horizontalAdvance(l->text()) + margins);
  }
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    const int margins =
        b->style()->pixelMetric(QStyle::PM_ButtonMargin) +
        2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    check(b, b->text(),
          QFontMetrics(b->font()).horizontalAdvance(b->text()) + margins);
  }
  for (QCheckBox* c : dialog->findChildren<QCheckBox*>()) {
    const int indicator =
        c->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
        c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    check(c, c->text(),
          QFontMetrics(c->font()).horizontalAdvance(c->text()) + indicator);
  }
  return out;
}

// Types `text` into `widget` one character at a time, as a keyboard with
// any layout would (QTest::keyClicks takes Latin-1 only).
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                        Qt::NoModifier);
  }
}

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_DIALOGS_TEST_UTIL_H_
