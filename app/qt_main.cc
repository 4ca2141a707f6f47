// The Linux program: the Qt application, the POSIX Env of this process and
// the window program over the Qt front end.

#include <QApplication>
#include <QGuiApplication>
#include <string>
#include <vector>

#include "platform/posix/descriptor_budget.h"
#include "platform/posix/instance_socket_path.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/application.h"
#include "ui/qt/end_signals.h"

int main(int argc, char** argv) {
  using namespace quilvarden;
  // Before the window system opens its first descriptor: a low soft limit
  // would otherwise cut a large run or walk short.
  RaiseDescriptorLimit();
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
  // The main window's close ends the program, not the last window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') paths.push_back(AbsoluteArgument(argv[i]));
  }
  PosixEnv env(PosixEnvOptions::FromProcessEnvironment());
  Application application(env);
  if (!application.Start(paths)) return kEarlyEndExitCode;
  // A logout, `kill`, a hang-up of its terminal and Ctrl+C end the program
  // as its close box does: the file in flight stops, the settings are
  // stored, and the exit code is that of a normal end.
  EndSignals end_signals([&application](int) { application.EndRequested(); });
  return application.Exec();
}
