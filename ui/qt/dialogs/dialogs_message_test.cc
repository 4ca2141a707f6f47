// The funny message dialog, driven through its real widgets offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <string>

#include "core/settings/settings_record.h"
#include "ui/qt/dialogs/dialogs_test_util.h"
#include "ui/qt/dialogs/message_dialog.h"
#include "ui/qt/dialogs/option_dialogs.h"

namespace quilvarden {
namespace {

// Text and length are set independently, so a test can build the "no message" state: text present,
// length 0. The text must fit the field, as nothing here checks its size.
SettingsRecord WithMessage(const std::string& text, uint8_t length,
                           Language language = Language::kEnglish) {
  SettingsRecord r;
  r.language = language;
  std::memcpy(r.funnyMessage.data(), text.data(), text.size());
  r.funnyMessageLength = length;
  return r;
}

// Reads up to the first zero byte and ignores funnyMessageLength, so text and length are checked
// separately.
std::string Stored(const SettingsRecord& r) {
  return std::string(r.funnyMessage.data());
}

// The limit counts UTF-8 bytes, while QString::size() counts UTF-16 units: "ж" is one unit but two
// bytes.
QByteArray Utf8(const QLineEdit* edit) { return edit->text().toUtf8(); }

QString Repeat(const char* utf8, int times) {
  return QString::fromUtf8(utf8).repeated(times);
}

}  // namespace

// Each test hands the dialog a pointer to its own SettingsRecord, works the widgets, and then
// looks at the record to see what was stored and when. QTest runs the private slots as tests; the
// slot ending in _data supplies the rows for the one it is named after.
class MessageDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void opensWithTheStoredState();
  void setStoresTypedTextWithItsByteLength();
  void emptySetDoesNothing();
  void noMessageRoundTrip();
  void closeBoxLeavesTheMessageAsItWas();
  void defaultTextFillsInOnly();
  void typingStopsAtFiftyBytes();
  void pasteKeepsWhatFitsBetweenCharacters();
  void enterAndEscapeDoNothing();
  void templatePlacesAndTexts_data();
  void templatePlacesAndTexts();
  void runStoresThroughTheRealDialog();
};

// A length above 0 opens the dialog with the message on. Length 0 opens it with the box checked
// and the text loaded but greyed; the check box and "Set" stay usable, or there would be no way
// back.
void MessageDialogTest::opensWithTheStoredState() {
  {
    SettingsRecord fresh = WithMessage(kDefaultFunnyMessage, 50);
    MessageDialog dialog(nullptr, &fresh);
    QCOMPARE(dialog.edit()->text(), QString(kDefaultFunnyMessage));
    QVERIFY(!dialog.no_message_box()->isChecked());
    QVERIFY(dialog.edit()->isEnabled());
    QVERIFY(dialog.label()->isEnabled());
    QVERIFY(dialog.default_button()->isEnabled());
  }
  {
    SettingsRecord off = WithMessage("old words", 0);
    MessageDialog dialog(nullptr, &off);
    QCOMPARE(dialog.edit()->text(), QString("old words"));
    QVERIFY(dialog.no_message_box()->isChecked());
    QVERIFY(!dialog.edit()->isEnabled());
    QVERIFY(!dialog.label()->isEnabled());
    QVERIFY(!dialog.default_button()->isEnabled());
    QVERIFY(dialog.set_button()->isEnabled());
    QVERIFY(dialog.no_message_box()->isEnabled());
  }
}

// The 23 bytes are 9 Cyrillic letters at 2 bytes each, plus a comma and 4 blanks. The count also
// shows that blanks at either end are not trimmed.
void MessageDialogTest::setStoresTypedTextWithItsByteLength() {
  SettingsRecord settings = WithMessage(kDefaultFunnyMessage, 50);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  dialog.edit()->clear();
  TypeText(dialog.edit(), QString::fromUtf8("  Привет, мир "));
  QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(Stored(settings), std::string("  Привет, мир "));
  QCOMPARE(settings.funnyMessageLength, 23);  // bytes, blanks included
}

// An empty field is not a way to switch the message off; that takes the check box. "Set" then
// leaves the dialog open and the record as it was.
void MessageDialogTest::emptySetDoesNothing() {
  SettingsRecord settings = WithMessage("keep", 4);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  dialog.edit()->clear();
  QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
  QVERIFY(dialog.isVisible());
  QCOMPARE(Stored(settings), std::string("keep"));
  QCOMPARE(settings.funnyMessageLength, 4);
}

void MessageDialogTest::noMessageRoundTrip() {
  SettingsRecord settings = WithMessage("words", 5);
  {
    MessageDialog dialog(nullptr, &settings);
    dialog.show();
    QTest::mouseClick(dialog.no_message_box(), Qt::LeftButton);
    QVERIFY(dialog.no_message_box()->isChecked());
    QVERIFY(!dialog.edit()->isEnabled());
    QVERIFY(!dialog.default_button()->isEnabled());
    // With the box checked, "Set" stores only length 0. The text bytes stay in the record, which
    // is what lets the second half bring them back.
    QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }
  QCOMPARE(settings.funnyMessageLength, 0);
  QCOMPARE(Stored(settings), std::string("words"));
  {
    // Reopened: the old text greyed, the box checked; unchecking and "Set"
    // stores the text again with its full length.
    MessageDialog dialog(nullptr, &settings);
    dialog.show();
    QCOMPARE(dialog.edit()->text(), QString("words"));
    QVERIFY(!dialog.edit()->isEnabled());
    QTest::mouseClick(dialog.no_message_box(), Qt::LeftButton);
    QVERIFY(dialog.edit()->isEnabled());
    QVERIFY(dialog.label()->isEnabled());
    QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }
  QCOMPARE(settings.funnyMessageLength, 5);
}

// Runs from both starting states, because the click on the check box switches the message off in
// one and on in the other. Neither change may reach the record without "Set".
void MessageDialogTest::closeBoxLeavesTheMessageAsItWas() {
  for (bool start_off : {false, true}) {
    SettingsRecord settings = WithMessage("before", start_off ? 0 : 6);
    // A copy, since the dialog works on `settings` through a pointer.
    const SettingsRecord before = settings;
    MessageDialog dialog(nullptr, &settings);
    dialog.show();
    // With the message off the edit is disabled and takes no keys, so only the check box is
    // changed.
    if (!start_off) {
      dialog.edit()->clear();
      QTest::keyClicks(dialog.edit(), "typed");
    }
    QTest::mouseClick(dialog.no_message_box(), Qt::LeftButton);
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.funnyMessageLength, before.funnyMessageLength);
    // Compares the whole field, not just the text up to the first zero byte.
    QVERIFY(settings.funnyMessage == before.funnyMessage);
  }
}

void MessageDialogTest::defaultTextFillsInOnly() {
  SettingsRecord settings = WithMessage("mine", 4);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  QTest::mouseClick(dialog.default_button(), Qt::LeftButton);
  QCOMPARE(dialog.edit()->text(), QString(kDefaultFunnyMessage));
  QVERIFY(dialog.isVisible());
  // The button changes only the edit; the record still holds the old text until "Set" is clicked.
  QCOMPARE(Stored(settings), std::string("mine"));
  QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
  QCOMPARE(Stored(settings), std::string(kDefaultFunnyMessage));
  // The default text is exactly as long as the limit, so it also covers storing a full field.
  QCOMPARE(settings.funnyMessageLength, 50);
}

void MessageDialogTest::typingStopsAtFiftyBytes() {
  SettingsRecord settings = WithMessage("x", 1);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  QLineEdit* edit = dialog.edit();

  edit->clear();
  QTest::keyClicks(edit, QString(50, 'a'));
  QTest::keyClick(edit, Qt::Key_B);  // the 51st byte
  QCOMPARE(edit->text(), QString(50, 'a'));

  // A two-byte letter after 49 bytes would end at byte 51: refused whole.
  edit->clear();
  QTest::keyClicks(edit, QString(49, 'a'));
  TypeText(edit, QString::fromUtf8("д"));
  QCOMPARE(edit->text(), QString(49, 'a'));
  // One byte is still free after the refused letter, and a one-byte character takes it: 49 + 1 =
  // 50.
  QTest::keyClicks(edit, "z");
  QCOMPARE(Utf8(edit).size(), 50);

  // 25 Cyrillic letters fill the field; a 26th does not go in, not even in
  // the middle.
  edit->clear();
  // Typing 30 letters asks for 60 bytes; the last 5 letters are refused one by one.
  TypeText(edit, Repeat("ж", 30));
  QCOMPARE(edit->text(), Repeat("ж", 25));
  edit->setCursorPosition(3);
  // With 25 * 2 = 50 bytes in the field, not even a one-byte letter fits.
  QTest::keyClicks(edit, "q");
  QCOMPARE(edit->text(), Repeat("ж", 25));

  QTest::mouseClick(dialog.set_button(), Qt::LeftButton);
  QCOMPARE(settings.funnyMessageLength, 50);
  // The conversion reads up to the first zero byte, so the comparison holds only if one directly
  // follows the full 50 bytes.
  QCOMPARE(QString::fromUtf8(settings.funnyMessage.data()), Repeat("ж", 25));
}

// Unlike a typed letter, which goes in or is refused, a paste that is too long is cut to the part
// that fits. The cut falls between characters, and the text already around the cursor is kept.
void MessageDialogTest::pasteKeepsWhatFitsBetweenCharacters() {
  SettingsRecord settings = WithMessage("x", 1);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  QLineEdit* edit = dialog.edit();
  QClipboard* clipboard = QGuiApplication::clipboard();

  // A long paste into an empty box keeps its first 50 bytes.
  edit->clear();
  clipboard->setText(QString(60, 'p'));
  edit->paste();
  QCOMPARE(edit->text(), QString(50, 'p'));

  // Pasted between "a" and "b": the text around it stays, and of 30 two-byte
  // letters the 24 that fit go in.
  edit->setText("ab");
  edit->setCursorPosition(1);
  clipboard->setText(Repeat("ж", 30));
  // Pastes with the keyboard shortcut, where the other cases call paste() directly.
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // "a" and "b" leave 48 bytes, room for 24 letters of 2 bytes. The cursor ends behind them, at 1
  // + 24 = 25.
  QCOMPARE(edit->text(), "a" + Repeat("ж", 24) + "b");
  QCOMPARE(edit->cursorPosition(), 25);

  // A character of four bytes (two UTF-16 units) that would cross the limit
  // is left out whole; nothing is ever split.
  edit->setText(QString(47, 'a'));
  edit->end(false);
  clipboard->setText(QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80"));
  edit->paste();
  // 47 + 4 = 51 bytes, one too many, so nothing goes in.
  QCOMPARE(edit->text(), QString(47, 'a'));
  edit->setText(QString(46, 'a'));
  edit->end(false);
  // The clipboard still holds both characters. The first ends at 46 + 4 = 50 bytes; the second has
  // no room.
  edit->paste();
  QCOMPARE(edit->text(),
           QString(46, 'a') + QString::fromUtf8("\xf0\x9f\x98\x80"));

  // Over a selection: the selection goes, the paste fills up to the limit.
  edit->setText(QString(50, 'c'));
  edit->setSelection(10, 5);
  clipboard->setText(Repeat("д", 10));
  edit->paste();
  // Removing 5 of the 50 bytes leaves room for two letters of 2 bytes. The result is 49 bytes, as
  // a third letter would end at 51.
  QCOMPARE(edit->text(), QString(10, 'c') + Repeat("д", 2) + QString(35, 'c'));
  QVERIFY(Utf8(edit).size() <= 50);
}

// A plain QDialog closes on Escape and clicks its default button on Enter. Here the keys must
// neither close the dialog nor store or replace the text, whichever widget has the focus.
void MessageDialogTest::enterAndEscapeDoNothing() {
  SettingsRecord settings = WithMessage("same", 4);
  MessageDialog dialog(nullptr, &settings);
  dialog.show();
  // Focus only takes effect in an active window, so the test waits for that before it moves the
  // focus around.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  dialog.edit()->setFocus();
  // Makes the edit differ from the record, so an unwanted "Set" would show as "samemore" in the
  // record.
  QTest::keyClicks(dialog.edit(), "more");
  // The casts give the list one element type; the widgets are of different classes.
  for (QWidget* target : {static_cast<QWidget*>(dialog.edit()),
                          static_cast<QWidget*>(dialog.no_message_box()),
                          static_cast<QWidget*>(dialog.default_button()),
                          static_cast<QWidget*>(dialog.set_button())}) {
    target->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(target, key);
      QVERIFY(dialog.isVisible());
    }
  }
  QCOMPARE(Stored(settings), std::string("same"));
  QCOMPARE(settings.funnyMessageLength, 4);
  // Also shows that Enter on the default button did not fill in the default text.
  QCOMPARE(dialog.edit()->text(), QString("samemore"));
}

// The values of each row must follow the order of the columns, and templatePlacesAndTexts fetches
// them by these names. Only the label has a rectangle here, because it is wider in Russian (168
// against 132); the other widgets have the same place in both languages.
void MessageDialogTest::templatePlacesAndTexts_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QRect>("label_rect");
  QTest::addColumn<QString>("default_text");
  QTest::addColumn<QString>("no_message");
  QTest::addColumn<QString>("set");
  QTest::newRow("Russian") << Language::kRussian
                           << QString::fromUtf8("Веселая надпись")
                           << QString::fromUtf8("Текст (максимум 50 символов):")
                           << QRect(6, 13, 168, 13)
                           << QString::fromUtf8("По умолчанию")
                           << QString::fromUtf8("Без надписи")
                           << QString::fromUtf8("Установить");
  QTest::newRow("English") << Language::kEnglish << "Funny message"
                           << "Text (50 characters max.):"
                           << QRect(6, 13, 132, 13) << "Default text"
                           << "No message"
                           << "Set";
}

void MessageDialogTest::templatePlacesAndTexts() {
  QFETCH(Language, language);
  QFETCH(QString, caption);
  QFETCH(QString, label);
  QFETCH(QRect, label_rect);
  QFETCH(QString, default_text);
  QFETCH(QString, no_message);
  QFETCH(QString, set);
  // The dialog takes its language from the record, not from a parameter.
  SettingsRecord settings = WithMessage("m", 1, language);
  MessageDialog dialog(nullptr, &settings);
  QCOMPARE(dialog.windowTitle(), caption);
  QCOMPARE(dialog.size(), QSize(321, 106));
  QCOMPARE(dialog.label()->text(), label);
  QCOMPARE(dialog.label()->geometry(), label_rect);
  QCOMPARE(dialog.edit()->geometry(), QRect(6, 33, 306, 20));
  QCOMPARE(dialog.default_button()->text(), default_text);
  QCOMPARE(dialog.default_button()->geometry(), QRect(222, 7, 90, 20));
  QCOMPARE(dialog.no_message_box()->text(), no_message);
  QCOMPARE(dialog.no_message_box()->geometry(), QRect(6, 59, 90, 20));
  QCOMPARE(dialog.set_button()->text(), set);
  QCOMPARE(dialog.set_button()->geometry(), QRect(122, 78, 78, 23));
  // Push buttons inside a QDialog are autoDefault unless told otherwise, and Enter would then
  // click one. This is the property behind enterAndEscapeDoNothing.
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    QVERIFY(!b->autoDefault());
    QVERIFY(!b->isDefault());
  }
  const QString overflow = TextOverflow(&dialog);
  // The helper's text is used as the failure message, so a failing run prints what it reported.
  QVERIFY2(overflow.isEmpty(), qPrintable(overflow));
}

// RunMessageDialog does not return until the dialog is closed, so both timers must be set before
// the call; they fire from the event loop that runs while the dialog is open.
void MessageDialogTest::runStoresThroughTheRealDialog() {
  QWidget owner;
  owner.show();
  SettingsRecord settings = WithMessage("old", 3, Language::kRussian);
  QTimer failsafe;
  failsafe.setSingleShot(true);
  // A failed QVERIFY in the lambda below returns from that lambda only and leaves the dialog open.
  // After 5 seconds this closes it, so the test fails instead of hanging.
  QObject::connect(&failsafe, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  failsafe.start(5000);
  QTimer::singleShot(0, [] {
    auto* dialog =
        qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Веселая надпись"));
    dialog->edit()->clear();
    QTest::keyClicks(dialog->edit(), "new");
    QTest::mouseClick(dialog->set_button(), Qt::LeftButton);
  });
  RunMessageDialog(&owner, &settings);
  QCOMPARE(Stored(settings), std::string("new"));
  QCOMPARE(settings.funnyMessageLength, 3);
}

}  // namespace quilvarden

// The test class is declared in this .cc file, so its moc output has to be included here too.
QTEST_MAIN(quilvarden::MessageDialogTest)
#include "dialogs_message_test.moc"
