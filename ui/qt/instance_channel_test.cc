// Files given at start-up: on the command line of a first instance, and
// handed from a second start to the instance that runs, through the local
// socket.

#include "ui/qt/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/instance_socket_path.h"
#include "ui/qt/application.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::FirstStartRecord;
using testing_ui::StatusParts;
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

// A child process that opens up to `count` connections to the socket at
// `path` and sends nothing on them, as a stuck or hostile peer does. It
// reports how many connected, then how many of those the server closed
// within `watch_ms` milliseconds.
class IdlePeers {
 public:
  IdlePeers(const std::string& path, int count, int watch_ms) {
    int report[2];
    if (::pipe(report) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      // The peers are not the process under test: they get every
      // descriptor the system allows, whatever limit the server lives with.
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
      Run(path, count, watch_ms, report[1]);
      ::_exit(0);
    }
    ::close(report[1]);
    report_fd_ = report[0];
  }
  ~IdlePeers() {
    if (report_fd_ >= 0) ::close(report_fd_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The next number the child reports, read while this thread serves
  // events; -1 when none comes within `timeout_ms`.
  int NextReport(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    std::string line;
    while (!deadline.hasExpired() && report_fd_ >= 0) {
      pollfd p{report_fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) == 1) {
        char c;
        if (::read(report_fd_, &c, 1) != 1) return -1;
        if (c == '\n') return std::stoi(line);
        line += c;
      } else {
        QTest::qWait(5);
      }
    }
    return -1;
  }

 private:
  static void Report(int fd, int value) {
    const std::string line = std::to_string(value) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) ::_exit(1);
  }

  static void Run(const std::string& path, int count, int watch_ms,
                  int report_fd) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::vector<pollfd> peers;
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fd < 0) break;
      // A Unix socket connects at once or, while the server's queue is
      // full, not at all (EAGAIN): then the server is given time to accept.
      int result = -1;
      for (int tries = 0; tries < 500; ++tries) {
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address),
                           sizeof address);
        if (result == 0 || errno != EAGAIN) break;
        ::usleep(2000);
      }
      if (result == 0) {
        peers.push_back({fd, POLLIN, 0});
      } else {
        ::close(fd);
      }
    }
    Report(report_fd, static_cast<int>(peers.size()));
    // A peer the server closed reads as the end of the stream.
    int closed = 0;
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      timespec now;
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      const long elapsed = (now.tv_sec - start.tv_sec) * 1000 +
                           (now.tv_nsec - start.tv_nsec) / 1000000;
      if (elapsed >= watch_ms || peers.empty()) break;
      if (::poll(peers.data(), peers.size(), 50) <= 0) continue;
      for (size_t i = 0; i < peers.size();) {
        char byte;
        if (peers[i].revents != 0 && ::read(peers[i].fd, &byte, 1) <= 0) {
          ::close(peers[i].fd);
          peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
          ++closed;
        } else {
          ++i;
        }
      }
    }
    Report(report_fd, closed);
    ::pause();
  }

  pid_t pid_ = -1;
  int report_fd_ = -1;
};

// Lowers this process's descriptor limit to `room` above the descriptors
// now open, for as long as it lives.
class FewDescriptors {
 public:
  explicit FewDescriptors(int room) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int open = 0;
    for (int fd = 0; fd < 4096; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1) open = fd + 1;
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(open + room);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

}  // namespace

class InstanceChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void ASentMessageIsConfirmedAndReceived();
  void ALiveServerIsLeftAloneAndAStaleSocketReplaced();
  void CommandLinePathsAreListedAsADrop();
  void ASecondStartHandsItsFilesToTheRunningInstance();
  void AHandOffThatCannotBeMadeOpensAWindowOfItsOwn_data();
  void AHandOffThatCannotBeMadeOpensAWindowOfItsOwn();
  void EveryArgumentOfTheProgramIsAFile();
  void IdlePeersCannotStopTheChannel();
};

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
  home.Store(FirstStartRecord(Language::kEnglish));  // oneInstance 1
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
  QCOMPARE(StatusParts(*first.window())->PartText(0),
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
  home.Store(FirstStartRecord(Language::kEnglish));  // oneInstance 1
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
  home.Store(FirstStartRecord(Language::kEnglish));  // oneInstance 1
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

void InstanceChannelTest::IdlePeersCannotStopTheChannel() {
  TempHome home;
  const std::string socket = InstanceSocketPath(RunFolder(home));
  InstanceServer server;
  int received = 0;
  QVERIFY(server.Listen(socket, [&](std::vector<std::string>) { ++received; }));
  {
    // Far more idle peers than this process has descriptors to spare.
    FewDescriptors limit(64);
    const int kPeers = 300;
    IdlePeers peers(socket, kPeers, InstanceServer::kIdleTimeoutMs + 3000);
    const int connected = peers.NextReport(30000);
    // The kernel queues a connection before the server can close it, so
    // most of them connect, many more than the server serves.
    QVERIFY2(connected > kPeers / 2, qPrintable(QString::number(connected)));
    // Those beyond the bound are closed at once, the rest once idle.
    QCOMPARE(peers.NextReport(30000), connected);
    QVERIFY(SendFromAnotherThread(
        [&] { return SendPathsToRunningInstance(socket, {"/a"}, 5000); }));
    QTRY_COMPARE(received, 1);
  }
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::InstanceChannelTest)
#include "instance_channel_test.moc"
