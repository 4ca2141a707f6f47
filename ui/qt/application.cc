#include "ui/qt/application.h"

#include <QApplication>
#include <QEventLoop>

#include "platform/posix_env.h"
#include "ui/qt/main_window.h"

namespace quilvarden {

Application::Application(Env& env) : env_(env), fill_(env) {}

Application::~Application() = default;

bool Application::Start() {
  other_instance_ = env_.CreateInstanceMarker();
  fill_.SetOddWordMaskFromTickCount();
  loaded_ = LoadSettings(env_, &settings_);
  if (loaded_ && settings_.oneInstance == 1 && other_instance_) return false;
  texts_.emplace(settings_.language);
  files_ = std::make_unique<FileList>();
  fill_.BuildFillPool();
  window_ = std::make_unique<MainWindow>(env_, settings_, *texts_, *files_,
                                         fill_);
  window_->ShowPlaced();
  return true;
}

int Application::Exec() {
  if (window_ != nullptr && !window_->IsClosed()) {
    QEventLoop loop;
    QObject::connect(window_.get(), &MainWindow::Closed, &loop,
                     &QEventLoop::quit);
    loop.exec();
  }
  StoreSettings(env_, settings_);
  return 1;
}

int RunApplication(int argc, char** argv) {
  QApplication qt(argc, argv);
  // The main window's close ends the program, not the last window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  PosixEnv env(PosixEnvOptions::FromProcessEnvironment());
  Application application(env);
  if (!application.Start()) return 0;
  return application.Exec();
}

}  // namespace quilvarden
