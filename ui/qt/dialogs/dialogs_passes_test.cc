// The overwrite passes dialog, driven through its real widgets offscreen.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "core/settings/settings_record.h"
#include "ui/qt/dialogs/dialogs_test_util.h"
#include "ui/qt/dialogs/option_dialogs.h"
#include "ui/qt/dialogs/passes_dialog.h"

namespace quilvarden {

// Each test builds its own settings record and dialog on the stack, so no state passes from one to
// the next, and a slot ending in _data supplies the rows for the slot it is named after. Most
// tests drive a PassesDialog that is at most shown, never run with exec(); only the last goes
// through RunPassesDialog and its nested event loop.
class PassesDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void opensShowingTheStoredCount_data();
  void opensShowingTheStoredCount();
  void setAcceptsOnlyCountsThatMakePasses_data();
  void setAcceptsOnlyCountsThatMakePasses();
  void editTakesOnlyTenDigits();
  void enterAndEscapeDoNothing();
  void closeBoxEndsWithoutStoring();
  void templatePlacesAndTexts_data();
  void templatePlacesAndTexts();
  void noControlHasTheFocusAtOpening();
  void runIsModalAndTimersGoOn();
};

void PassesDialogTest::opensShowingTheStoredCount_data() {
  QTest::addColumn<int>("passes");
  QTest::addColumn<QString>("shown");
  QTest::newRow("new record") << 1 << "1";
  QTest::newRow("large") << 2147483647 << "2147483647";
  // The count is stored as an int but shown unsigned: the 32 bits of -1 read as 2^32 - 1 =
  // 4294967295.
  QTest::newRow("-1 from a stored record") << -1 << "4294967295";
  QTest::newRow("0 from a short record") << 0 << "0";
}

// The constructor fills the edit box, so the text can be compared without showing the dialog.
void PassesDialogTest::opensShowingTheStoredCount() {
  QFETCH(int, passes);
  QFETCH(QString, shown);
  SettingsRecord settings;
  settings.passes = passes;
  PassesDialog dialog(nullptr, &settings);
  QCOMPARE(dialog.edit()->text(), shown);
}

// In the refused rows the third value is a filler: the test compares it only when the count is
// accepted.
void PassesDialogTest::setAcceptsOnlyCountsThatMakePasses_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("stored");
  QTest::newRow("1") << "1" << true << 1;
  QTest::newRow("leading zeros") << "0042" << true << 42;
  QTest::newRow("largest signed") << "2147483647" << true << 2147483647;
  QTest::newRow("empty") << "" << false << 0;
  QTest::newRow("0") << "0" << false << 0;
  // 2147483648 is 2^31, one more than an int can hold. This row and the three after it have ten
  // digits, so the edit box lets them in and only "Set" can refuse them.
  QTest::newRow("signed overflow") << "2147483648" << false << 0;
  QTest::newRow("largest unsigned") << "4294967295" << false << 0;
  // 4294967296 is 2^32, which cut to 32 bits would be 0; it has to be refused as too large, not
  // wrapped.
  QTest::newRow("past 32 bits") << "4294967296" << false << 0;
  QTest::newRow("ten nines") << "9999999999" << false << 0;
}

void PassesDialogTest::setAcceptsOnlyCountsThatMakePasses() {
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  QFETCH(int, stored);
  for (Language language : {Language::kRussian, Language::kEnglish}) {
    SettingsRecord settings;
    settings.language = language;
    // No row stores 3, so finding 3 afterwards proves that a refused "Set" left the record alone.
    settings.passes = 3;
    PassesDialog dialog(nullptr, &settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.edit()->clear();
    QTest::keyClicks(dialog.edit(), typed);
    // The box must hold the whole text before the click; otherwise the validator, not "Set", would
    // be what is tested.
    QCOMPARE(dialog.edit()->text(), typed);
    QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
    // An accepted count closes the dialog and a refused one leaves it open, with the typed text
    // still there to correct.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(settings.passes, accepted ? stored : 3);
    if (!accepted) QCOMPARE(dialog.edit()->text(), typed);
  }
}

void PassesDialogTest::editTakesOnlyTenDigits() {
  SettingsRecord settings;
  settings.passes = 1;
  PassesDialog dialog(nullptr, &settings);
  dialog.show();
  QLineEdit* edit = dialog.edit();
  edit->clear();
  // Keys arrive one at a time, so each wrong character is refused alone and the digits around it
  // still go in: 1, 2 and 3.
  QTest::keyClicks(edit, "1a-2 +3.");
  QCOMPARE(edit->text(), QString("123"));
  // Three digits are already there, so only the first seven of these twelve, 4567890, fit under
  // the limit of ten.
  QTest::keyClicks(edit, "456789012345");
  QCOMPARE(edit->text(), QString("1234567890"));

  // A paste with anything but digits is refused whole.
  edit->clear();
  QGuiApplication::clipboard()->setText("12x");
  edit->paste();
  QCOMPARE(edit->text(), QString());
  // These two bytes are one character outside ASCII; the box must refuse it just as it refuses a
  // letter.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\xd9\xa3"));
  edit->paste();
  QCOMPARE(edit->text(), QString());
  QGuiApplication::clipboard()->setText("77");
  edit->paste();
  QCOMPARE(edit->text(), QString("77"));
}

void PassesDialogTest::enterAndEscapeDoNothing() {
  SettingsRecord settings;
  settings.passes = 3;
  PassesDialog dialog(nullptr, &settings);
  dialog.show();
  // Focus takes effect only in an active window, and the loop below moves it from widget to
  // widget.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  dialog.edit()->clear();
  // The box says 9 while the record says 3, so a key that set off "Set" would show up in the
  // record.
  QTest::keyClicks(dialog.edit(), "9");
  // From the edit box, from the focused "Set" button and from the dialog.
  for (QWidget* target : {static_cast<QWidget*>(dialog.edit()),
                          static_cast<QWidget*>(dialog.set_button()),
                          static_cast<QWidget*>(&dialog)}) {
    target->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(target, key);
      QVERIFY(dialog.isVisible());
      QCOMPARE(settings.passes, 3);
    }
  }
  // In a QDialog, Enter presses the default button, or an auto-default one that has the focus;
  // both properties must be off.
  QVERIFY(!dialog.set_button()->isDefault());
  QVERIFY(!dialog.set_button()->autoDefault());
  // "Set" still works afterwards.
  QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(settings.passes, 9);
}

void PassesDialogTest::closeBoxEndsWithoutStoring() {
  SettingsRecord settings;
  settings.passes = 3;
  PassesDialog dialog(nullptr, &settings);
  dialog.show();
  dialog.edit()->clear();
  QTest::keyClicks(dialog.edit(), "8");
  // close() returns true only when the close event was accepted, which is how the close box ends a
  // dialog whose reject() does nothing.
  QVERIFY(dialog.close());
  QVERIFY(!dialog.isVisible());
  QCOMPARE(settings.passes, 3);
}

void PassesDialogTest::templatePlacesAndTexts_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QRect>("label_rect");
  QTest::addColumn<QString>("set");
  QTest::newRow("Russian") << Language::kRussian
                           << QString::fromUtf8("Количество проходов:")
                           << QRect(3, 13, 120, 13)
                           << QString::fromUtf8("Установить");
  QTest::newRow("English") << Language::kEnglish
                           << "Amount of passes:" << QRect(24, 13, 93, 13)
                           << "Set";
}

void PassesDialogTest::templatePlacesAndTexts() {
  QFETCH(Language, language);
  QFETCH(QString, label);
  QFETCH(QRect, label_rect);
  QFETCH(QString, set);
  SettingsRecord settings;
  settings.language = language;
  PassesDialog dialog(nullptr, &settings);
  QCOMPARE(dialog.windowTitle(), QString("Quilvarden"));
  // Sizes and places are set in the constructor in pixels, so they can be checked on a dialog that
  // was never shown.
  QCOMPARE(dialog.size(), QSize(200, 63));
  QCOMPARE(dialog.label()->text(), label);
  QCOMPARE(dialog.label()->geometry(), label_rect);
  QCOMPARE(dialog.edit()->geometry(), QRect(120, 11, 72, 20));
  // The alignment also carries a vertical flag, which the mask removes before the comparison.
  QCOMPARE(dialog.edit()->alignment() & Qt::AlignHorizontal_Mask,
           Qt::AlignHCenter);
  QCOMPARE(dialog.set_button()->text(), set);
  QCOMPARE(dialog.set_button()->geometry(), QRect(60, 36, 78, 23));
  // The text lists every control whose text does not fit, so a failure names the control and both
  // sizes.
  const QString overflow = TextOverflow(&dialog);
  QVERIFY2(overflow.isEmpty(), qPrintable(overflow));
}

void PassesDialogTest::noControlHasTheFocusAtOpening() {
  SettingsRecord settings;
  settings.passes = 1;
  PassesDialog dialog(nullptr, &settings);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&dialog));
  // Keys reach no control until the user picks one.
  QTest::keyClicks(&dialog, "5");
  QCOMPARE(dialog.edit()->text(), QString("1"));
}

void PassesDialogTest::runIsModalAndTimersGoOn() {
  QWidget owner;
  owner.resize(300, 200);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  SettingsRecord settings;
  settings.passes = 1;

  // A timer of the owner, as a kill run's, keeps firing while the dialog
  // is open.
  int ticks = 0;
  QTimer run;
  run.setInterval(5);
  QObject::connect(&run, &QTimer::timeout, [&ticks] { ++ticks; });
  run.start();

  // Should a check below fail, the dialog still ends and the test with it.
  QTimer failsafe;
  failsafe.setSingleShot(true);
  QObject::connect(&failsafe, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  failsafe.start(5000);
  bool checked = false;
  // Queued before RunPassesDialog blocks, this runs inside the dialog's own event loop. A failing
  // check returns from the lambda only, leaving `checked` false and the dialog open until the
  // failsafe closes it.
  QTimer::singleShot(0, [&] {
    auto* dialog =
        qobject_cast<PassesDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->parentWidget(), &owner);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    const int before = ticks;
    // QTRY_VERIFY keeps handling events while it waits, so more than three further ticks show that
    // the owner's timer still fires.
    QTRY_VERIFY(ticks > before + 3);
    dialog->edit()->clear();
    QTest::keyClicks(dialog->edit(), "12");
    checked = true;
    QTest::mouseClick(dialog->set_button(), Qt::LeftButton);
  });
  RunPassesDialog(&owner, &settings);
  QVERIFY(checked);
  QCOMPARE(settings.passes, 12);
  // The runner deletes the dialog once it has ended, so the owner must not collect one child for
  // each run.
  QVERIFY(owner.findChildren<PassesDialog*>().isEmpty());
}

}  // namespace quilvarden

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(quilvarden::PassesDialogTest)
#include "dialogs_passes_test.moc"
