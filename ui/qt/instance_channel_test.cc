// Files given at start-up: on the command line of a first instance, and
// handed from a second start to the instance that runs, through the local
// socket.

#include "ui/qt/instance_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <thread>

#include "ui/qt/application.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::FirstStartRecord;
using testing_ui::TempHome;
using testing_ui::WriteFile;

// A socket file at `path` that nobody serves any more, as an instance that
// was killed leaves it.
bool MakeStaleSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound =
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// Runs `send` on a thread of its own while this thread serves events, as a
// second process would; returns what `send` returned.
bool SendFromAnotherThread(const std::function<bool()>& send) {
  std::atomic<bool> done{false};
  bool result = false;
  std::thread sender([&] {
    result = send();
    done = true;
  });
  QDeadlineTimer deadline(15000);
  while (!done && !deadline.hasExpired()) QTest::qWait(5);
  sender.join();
  return result;
}

std::string RunFolder(const TempHome& home) { return home.root() + "/run"; }

}  // namespace

class InstanceChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void TheSocketFolderMustBePrivate();
  void MessagesKeepTheirExactBytes();
  void DamagedMessagesAreRefused_data();
  void DamagedMessagesAreRefused();
  void ASentMessageIsConfirmedAndReceived();
  void ALiveServerIsLeftAloneAndAStaleSocketReplaced();
  void RelativeArgumentsBecomeAbsolute();
  void CommandLinePathsAreListedAsADrop();
  void ASecondStartHandsItsFilesToTheRunningInstance();
  void AHandOffThatCannotBeMadeOpensAWindowOfItsOwn_data();
  void AHandOffThatCannotBeMadeOpensAWindowOfItsOwn();
  void EveryArgumentOfTheProgramIsAFile();
};

void InstanceChannelTest::TheSocketFolderMustBePrivate() {
  TempHome home;
  const std::string root = home.root();
  const uint32_t me = ::geteuid();
  const std::string good = root + "/good";
  QCOMPARE(::mkdir(good.c_str(), 0700), 0);
  QCOMPARE(InstanceSocketPath(good), good + "/quilvarden.socket");
  QCOMPARE(InstanceSocketPath(good + "/"), good + "/quilvarden.socket");

  struct Case {
    const char* name;
    std::string folder;
    uint32_t owner;
  };
  const std::string open_to_group = root + "/group";
  QCOMPARE(::mkdir(open_to_group.c_str(), 0700), 0);
  QCOMPARE(::chmod(open_to_group.c_str(), 0710), 0);
  const std::string open_to_all = root + "/all";
  QCOMPARE(::mkdir(open_to_all.c_str(), 0700), 0);
  QCOMPARE(::chmod(open_to_all.c_str(), 0755), 0);
  const std::string link = root + "/link";
  QCOMPARE(::symlink(good.c_str(), link.c_str()), 0);
  const std::string file = root + "/file";
  WriteFile(file, "");
  const Case cases[] = {
      {"another user's", good, me + 1},
      {"open to the group", open_to_group, me},
      {"open to all", open_to_all, me},
      {"a symlink to a good one", link, me},
      {"a file", file, me},
      {"missing", root + "/missing", me},
      {"relative", "run", me},
      {"none", "", me},
  };
  for (const Case& c : cases) {
    QVERIFY2(InstanceSocketPath(c.folder, c.owner).empty(), c.name);
  }
}

void InstanceChannelTest::MessagesKeepTheirExactBytes() {
  const std::vector<std::string> paths = {
      "/tmp/plain", std::string("/tmp/bad\xFF\xFEname"), "/tmp/two\nlines",
      "/tmp/" + std::string(5000, 'x'), "/tmp/файл"};
  const QByteArray message = EncodePathsMessage(paths);
  std::vector<std::string> decoded;
  QCOMPARE(DecodePathsMessage(message, &decoded), DecodeResult::kComplete);
  QCOMPARE(decoded, paths);
  // Every cut short of the end waits for more.
  for (qsizetype cut = 0; cut < message.size(); cut += 7) {
    QCOMPARE(DecodePathsMessage(message.left(cut), &decoded),
             DecodeResult::kIncomplete);
  }
}

void InstanceChannelTest::DamagedMessagesAreRefused_data() {
  QTest::addColumn<QByteArray>("message");
  const QByteArray good = EncodePathsMessage({"/a"});
  QTest::newRow("wrong magic") << QByteArray("XVP1") + good.mid(4);
  QTest::newRow("bytes after the end") << good + "z";
  QTest::newRow("empty path") << EncodePathsMessage({""});
  QByteArray many = good.left(4);
  many.append("\xFF\xFF\xFF\xFF", 4);
  QTest::newRow("absurd count") << many;
  QByteArray huge = good.left(8);
  huge.append("\xFF\xFF\xFF\x7F", 4);
  QTest::newRow("absurd length") << huge;
}

void InstanceChannelTest::DamagedMessagesAreRefused() {
  QFETCH(QByteArray, message);
  std::vector<std::string> decoded;
  QCOMPARE(DecodePathsMessage(message, &decoded), DecodeResult::kMalformed);
}

void InstanceChannelTest::ASentMessageIsConfirmedAndReceived() {
  TempHome home;
  const std::string socket = InstanceSocketPath(RunFolder(home));
  QVERIFY(!socket.empty());
  InstanceServer server;
  std::vector<std::vector<std::string>> received;
  QVERIFY(server.Listen(socket, [&](std::vector<std::string> paths) {
    received.push_back(std::move(paths));
  }));
  struct stat st;
  QCOMPARE(::lstat(socket.c_str(), &st), 0);
  QVERIFY(S_ISSOCK(st.st_mode));
  QCOMPARE(st.st_mode & 077, mode_t{0});

  const std::vector<std::string> paths = {"/x/one", "/x/t\xFFwo"};
  QVERIFY(SendFromAnotherThread(
      [&] { return SendPathsToRunningInstance(socket, paths, 5000); }));
  QTRY_COMPARE(received.size(), size_t{1});
  QCOMPARE(received[0], paths);

  // Nobody serves a socket that is not there.
  QVERIFY(
      !SendPathsToRunningInstance(RunFolder(home) + "/nothing", paths, 500));
}

void InstanceChannelTest::ALiveServerIsLeftAloneAndAStaleSocketReplaced() {
  TempHome home;
  const std::string socket = InstanceSocketPath(RunFolder(home));
  {
    InstanceServer first;
    QVERIFY(first.Listen(socket, [](std::vector<std::string>) {}));
    InstanceServer second;
    QVERIFY(!second.Listen(socket, [](std::vector<std::string>) {}));
  }
  QVERIFY(MakeStaleSocket(socket));
  InstanceServer server;
  int received = 0;
  QVERIFY(server.Listen(socket, [&](std::vector<std::string>) { ++received; }));
  QVERIFY(SendFromAnotherThread(
      [&] { return SendPathsToRunningInstance(socket, {"/a"}, 5000); }));
  QTRY_COMPARE(received, 1);
}

void InstanceChannelTest::RelativeArgumentsBecomeAbsolute() {
  char folder[4096];
  QVERIFY(::getcwd(folder, sizeof folder) != nullptr);
  const std::string cwd = folder;
  const std::string base = cwd == "/" ? "/" : cwd + "/";
  QCOMPARE(AbsoluteArgument("/abs/path"), std::string("/abs/path"));
  QCOMPARE(AbsoluteArgument("name"), base + "name");
  // Nothing is resolved or re-encoded.
  QCOMPARE(AbsoluteArgument("../up/./x\xFF"), base + "../up/./x\xFF");
}

void InstanceChannelTest::CommandLinePathsAreListedAsADrop() {
  TempHome home;
  const std::string file = home.files() + "/given";
  WriteFile(file, "12345");
  QCOMPARE(::mkfifo((home.files() + "/fifo").c_str(), 0600), 0);
  PosixEnv env(home.Options());
  Application app(env);
  testing_ui::BoxAnswerer boxes({QMessageBox::Ok});
  QVERIFY(app.Start({file, home.files() + "/fifo"}));
  QTRY_COMPARE(app.files()->size(), size_t{1});
  QCOMPARE(app.files()->row(0).path, file);
  // The same message as a drop that leaves something out.
  QTRY_COMPARE(boxes.seen().size(), size_t{1});
  QCOMPARE(boxes.seen()[0].caption, QStringLiteral("Not listed"));
}

void InstanceChannelTest::ASecondStartHandsItsFilesToTheRunningInstance() {
  TempHome home;
  home.Store(FirstStartRecord(kLanguageEnglish));  // oneInstance 1
  const std::string file = home.files() + "/handed";
  WriteFile(file, "abc");
  PosixEnv first_env(home.Options());
  Application first(first_env);
  QVERIFY(first.Start());

  // A second start without files ends at once and tells nothing.
  PosixEnv quiet_env(home.Options());
  Application quiet(quiet_env);
  QVERIFY(!quiet.Start());

  PosixEnv second_env(home.Options());
  Application second(second_env);
  QVERIFY(!SendFromAnotherThread([&] { return second.Start({file}); }));
  QTRY_COMPARE(first.files()->size(), size_t{1});
  QCOMPARE(first.files()->row(0).path, file);
  QCOMPARE(first.window()->StatusBarParts()->PartText(0),
           QStringLiteral("Files: 1"));
}

void InstanceChannelTest::AHandOffThatCannotBeMadeOpensAWindowOfItsOwn_data() {
  QTest::addColumn<QString>("at_socket");  // what is where the socket goes
  QTest::newRow("nothing") << "nothing";
  QTest::newRow("a socket nobody serves") << "stale";
  QTest::newRow("a file") << "file";
}

void InstanceChannelTest::AHandOffThatCannotBeMadeOpensAWindowOfItsOwn() {
  QFETCH(QString, at_socket);
  TempHome home;
  home.Store(FirstStartRecord(kLanguageEnglish));  // oneInstance 1
  const std::string file = home.files() + "/given";
  WriteFile(file, "abc");
  // A running instance that holds the mark but does not serve the channel.
  PosixEnv running(home.Options());
  QVERIFY(!running.CreateInstanceMarker());
  const std::string socket = InstanceSocketPath(running.InstanceFolder());
  QVERIFY(!socket.empty());
  if (at_socket == "stale") QVERIFY(MakeStaleSocket(socket));
  if (at_socket == "file") WriteFile(socket, "not a socket");

  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start({file}));
  QVERIFY(app.other_instance());
  QVERIFY(app.window() != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(app.window()));
  QTRY_COMPARE(app.files()->size(), size_t{1});
  QCOMPARE(app.files()->row(0).path, file);
}

void InstanceChannelTest::EveryArgumentOfTheProgramIsAFile() {
  TempHome home;
  home.Store(FirstStartRecord(kLanguageEnglish));  // oneInstance 1
  // This test is the running instance: the program hands its arguments to
  // it, as it would list them, and ends.
  PosixEnv running(home.Options());
  QVERIFY(!running.CreateInstanceMarker());
  InstanceServer server;
  std::vector<std::vector<std::string>> received;
  QVERIFY(server.Listen(InstanceSocketPath(running.InstanceFolder()),
                        [&](std::vector<std::string> paths) {
                          received.push_back(std::move(paths));
                        }));
  // Options of Qt and of the X11 platform, and an empty argument.
  const QStringList arguments = {
      "-reverse", "-platform", "plain", "-style", "x", "-session",
      "s",        "-geometry", "1x1",   "--",     "",  "-qwindowgeometry"};
  QProcess program;
  program.setProgram(QStringLiteral(QV_PROGRAM_PATH));
  program.setArguments(arguments);
  program.setWorkingDirectory(QString::fromStdString(home.files()));
  program.start();
  QVERIFY(program.waitForStarted(10000));
  QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  std::vector<std::string> expected;
  for (const QString& argument : arguments) {
    if (!argument.isEmpty()) {
      expected.push_back(home.files() + "/" + argument.toStdString());
    }
  }
  QCOMPARE(received.size(), size_t{1});
  QCOMPARE(received[0], expected);
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::InstanceChannelTest)
#include "instance_channel_test.moc"
