// What the window tells of each file beyond its status: the storage that
// overwriting cannot fully reach (tooltip and start confirmation), who holds
// a busy file, and the "Verify after writing" option.

#include <QAction>
#include <QtTest>
#include <string>

#include "core/engine/holder_lookup.h"
#include "core/settings/extra_options.h"
#include "core/texts/storage_texts.h"
#include "core/window/menu_commands.h"
#include "test_support/fake_env.h"
#include "test_support/real_files.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BoxAnswerer;
using testing_ui::FirstStartRecord;
using testing_ui::ListModel;
using testing_ui::TempHome;
using testing_ui::WindowFixture;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A window over a FakeEnv, whose storage and holders a test can tell.
struct FakeWindow {
  // The pool is filled before the controller receives it. The language goes into both the settings
  // and the texts, so that the window and the expected strings agree.
  explicit FakeWindow(Language language)
      : settings(FirstStartRecord(language)), texts(language), fill(env) {
    fill.BuildFillPool();
    controller = std::make_unique<MainController>(env, settings, texts, files,
                                                  fill, extra);
    window = std::make_unique<MainWindow>(*controller);
  }
  QString Tip(int row, int column) const {
    return ListModel(*window)
        ->data(ListModel(*window)->index(row, column), Qt::ToolTipRole)
        .toString();
  }
  // The order matters for construction and destruction: the controller is given the members above
  // it, and the window is given the controller, so the window is declared last and goes first.
  FakeEnv env;
  SettingsRecord settings;
  Texts texts;
  FileList files;
  FillPool fill;
  ExtraOptions extra;
  std::unique_ptr<MainController> controller;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

class StorageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void EachKindIsToldInTheTipAndTheConfirmation_data();
  void EachKindIsToldInTheTipAndTheConfirmation();
  void ABusyRowNamesTheProcessThatHoldsItsFile();
  void VerifyAfterWritingIsStoredBesideTheRecord();
};

void StorageTest::EachKindIsToldInTheTipAndTheConfirmation_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<int>("kind");
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    for (int kind : {kStorageCopyOnWrite, kStorageNetwork, kStorageMemory,
                     kStorageFlash}) {
      // Two languages and four kinds make 8 rows, each named by its language and the number of its
      // kind.
      QTest::addRow("%s/%d", language == Language::kEnglish ? "en" : "ru", kind)
          << language << kind;
    }
  }
}

void StorageTest::EachKindIsToldInTheTipAndTheConfirmation() {
  QFETCH(Language, language);
  QFETCH(int, kind);
  FakeWindow f(language);
  f.env.AddMount("/m");
  f.env.AddFile("/m/a", "1");
  f.env.AddFile("/m/b", "22");
  f.env.AddFile("/home/plain", "333");
  // The storage is set through one path but belongs to the mount: /m/b is expected to count as
  // well, which gives the 2 below, while /home/plain is not affected.
  f.env.SetStorage("/m/a", static_cast<uint8_t>(kind));
  f.window->Controller().ListPaths({"/m/a", "/m/b", "/home/plain"}, false);
  QTRY_VERIFY(!f.window->Controller().listing());
  QCOMPARE(f.files.size(), size_t{3});

  const QString tip = Q(StorageTip(language, static_cast<uint8_t>(kind)));
  QCOMPARE(f.Tip(0, 0), QStringLiteral("/m/a\n") + tip);
  // A file on storage without a remark has its bare path as the tip, with no line break after it.
  QCOMPARE(f.Tip(2, 0), QStringLiteral("/home/plain"));

  BoxAnswerer boxes({QMessageBox::No});
  f.window->Controller().Command(kIdKill);
  QCOMPARE(boxes.seen().size(), size_t{1});
  StorageCounts counts{};
  for (size_t i = 0; i < counts.size(); ++i) {
    // Each kind is a single bit, and its position is the index of its count: a kind of 4, which is
    // 1 << 2, sets counts[2] to 2. The other counts stay 0.
    if (kind == (1 << i)) counts[i] = 2;
  }
  QCOMPARE(boxes.seen()[0].text,
           Q(f.texts.confirm() + StorageConfirmLines(language, counts)));
  // Nothing is refused: the run was only asked about.
  QCOMPARE(f.files.row(0).status, RowStatus::kQueued);
}

void StorageTest::ABusyRowNamesTheProcessThatHoldsItsFile() {
  TempHome home;
  const std::string path = home.files() + "/held";
  const std::string free_file = home.files() + "/free";
  QVERIFY(WriteTextFile(path, "content"));
  QVERIFY(WriteTextFile(free_file, "content"));
  FileHolder holder(path, HoldKind::kFlock);
  // The lock must be held before the run starts; otherwise the row would not turn busy and the
  // file would be overwritten.
  QVERIFY(holder.holding());
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.Controller().ListPaths({path, free_file}, false);
  QTRY_VERIFY(!w.Controller().listing());
  BoxAnswerer boxes({QMessageBox::Yes});
  w.Controller().Command(kIdKill);
  QTRY_COMPARE(f.files.row(0).status, RowStatus::kBusy);
  // A busy file does not hold up the run, which must still come to its end.
  QTRY_VERIFY(!w.Controller().run().running());

  // The holders are looked for off the window's thread: the tip names them
  // once the answer is in.
  const QString pid = QString::number(holder.pid());
  const auto tip = [&](int column) {
    return ListModel(w)
        ->data(ListModel(w)->index(0, column), Qt::ToolTipRole)
        .toString();
  };
  // The busy status may be there before the holder is known, so this tip is polled until the pid
  // appears in it.
  QTRY_VERIFY(tip(2).contains(" (pid " + pid + ")"));
  const QString status_tip = tip(2);
  QVERIFY2(status_tip.startsWith("Used by another process\nHeld by: "),
           qPrintable(status_tip));
  // The name is read from /proc, where Linux keeps a process's command name. getline() drops the
  // line break at its end, which would spoil the comparison.
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);  // a forked child keeps its parent's name
  QVERIFY2(status_tip.contains(Q(name) + " (pid " + pid + ")"),
           qPrintable(status_tip));
  QVERIFY(tip(0).contains(" (pid " + pid + ")"));
  // The lock is held until the tips have been read, so that neither the run nor the search for
  // holders finds the file free.
  holder.Release();
}

void StorageTest::VerifyAfterWritingIsStoredBesideTheRecord() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kRussian));
  MainWindow& w = *f.window;
  QAction* verify = w.MenuAction(kCommandVerify);
  QVERIFY(verify != nullptr);
  QCOMPARE(verify->text(), QStringLiteral("&Проверять после записи"));
  QVERIFY(verify->isCheckable());
  QVERIFY(!verify->isChecked());  // off by default
  QVERIFY(!w.Controller().run().verify_after_writing());

  verify->trigger();
  QVERIFY(verify->isChecked());
  QVERIFY(w.Controller().run().verify_after_writing());
  // The flag is read back from storage straight after the trigger, so it must be saved at once,
  // not when the window closes.
  QCOMPARE(LoadExtraOptions(f.env).flags, kFlagVerifyAfterWriting);
  // The 108-byte record is not written for it.
  QVERIFY(!home.StoredBytes().has_value());

  // A window made later starts with it on; in English it reads so.
  w.Controller().Command(kCommandEnglish);
  QCOMPARE(w.MenuAction(kCommandVerify)->text(),
           QStringLiteral("&Verify after writing"));
  // The switch of language changes the action's text, and the check mark has to survive it.
  QVERIFY(w.MenuAction(kCommandVerify)->isChecked());
  // The second window gets a fresh settings record but the same home, so its check mark has to
  // come from the options stored beside the record. The menu and the run are both checked, since
  // either could miss the stored flag.
  WindowFixture again(home, FirstStartRecord(Language::kEnglish));
  QVERIFY(again.window->MenuAction(kCommandVerify)->isChecked());
  QVERIFY(again.window->Controller().run().verify_after_writing());
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::StorageTest)
#include "storage_test.moc"
