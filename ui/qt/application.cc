#include "ui/qt/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

#include "platform/posix/instance_socket_path.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/instance_channel.h"
#include "ui/qt/main_window.h"

namespace quilvarden {

Application::Application(Env& env) : env_(env), program_(env) {}

Application::~Application() = default;

bool Application::Start(const std::vector<std::string>& paths) {
  const StartDecision decision = program_.Start(!paths.empty());
  if (decision == StartDecision::kEnd) return false;
  const std::string socket_path = InstanceSocketPath(env_.InstanceFolder());
  if (decision == StartDecision::kHandOff &&
      SendPathsToRunningInstance(socket_path, paths)) {
    return false;
  }
  // Run; after a hand-off that could not be made, these files are listed
  // here, in a window of this start's own, as with the option off.
  program_.Prepare();
  prepared_ = true;
  window_ = std::make_unique<MainWindow>(
      env_, program_.settings(), program_.texts(), program_.files(),
      program_.fill(), program_.extra_options());
  window_->ShowPlaced();
  server_ = std::make_unique<InstanceServer>();
  server_->Listen(
      socket_path, [window = window_.get()](std::vector<std::string> handed) {
        // Listed from the event loop, not from inside the socket's handler.
        QTimer::singleShot(0, window, [window, handed = std::move(handed)] {
          window->raise();
          window->activateWindow();
          window->AcceptHandedOff(handed);
        });
      });
  if (!paths.empty()) {
    // Listed from the event loop, once the window is up.
    QTimer::singleShot(0, window_.get(), [window = window_.get(), paths] {
      window->AcceptPaths(paths);
    });
  }
  return true;
}

int Application::Exec() {
  if (window_ != nullptr && !window_->IsClosed()) {
    QEventLoop loop;
    QObject::connect(window_.get(), &MainWindow::Closed, &loop,
                     &QEventLoop::quit);
    loop.exec();
  }
  program_.Shutdown();
  if (window_ != nullptr && window_->WorkerAbandoned()) {
    // The worker still waits inside a file-system call and cannot be
    // joined; the state is stored, so the process ends here.
    std::_Exit(1);
  }
  return 1;
}

int RunApplication(int argc, char** argv) {
  // Every argument after the program's name is a file or folder, as raw
  // bytes: Qt sees only the name, so none is taken as one of its options.
  static char kProgramName[] = "quilvarden";
  int qt_argc = 1;
  char* qt_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : kProgramName,
                     nullptr};
  QApplication qt(qt_argc, qt_argv);
  // Desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("quilvarden"));
  QCoreApplication::setApplicationName(QStringLiteral("quilvarden"));
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') paths.push_back(AbsoluteArgument(argv[i]));
  }
  // The main window's close ends the program, not the last window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  PosixEnv env(PosixEnvOptions::FromProcessEnvironment());
  Application application(env);
  if (!application.Start(paths)) return 0;
  return application.Exec();
}

}  // namespace quilvarden
