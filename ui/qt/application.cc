#include "ui/qt/application.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>
#include <utility>

#include "platform/posix/instance_socket_path.h"
#include "ui/qt/instance_channel.h"
#include "ui/qt/main_window.h"

namespace quilvarden {

Application::Application(Env& env) : env_(env), program_(env, *this) {}

Application::~Application() = default;

bool Application::Start(const std::vector<std::string>& paths) {
  return !program_.Start(paths).has_value();
}

std::string Application::SocketPath() const {
  return InstanceSocketPath(env_.InstanceFolder());
}

bool Application::HandOff(const std::vector<std::string>& paths) {
  return SendPathsToRunningInstance(SocketPath(), paths);
}

bool Application::OpenWindow(MainController& controller) {
  window_ = std::make_unique<MainWindow>(controller);
  window_->ShowPlaced();
  // The session manager asks for the data when the desktop session ends.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, window_.get(),
                   [this](QSessionManager&) { EndRequested(); });
  return true;
}

void Application::EndRequested() {
  if (window_ == nullptr) return;
  window_->close();
  // A question answered now returns into a run that is closing: it starts
  // nothing. Each dismissal hides one; a box that stays is left to stay.
  const int open = QApplication::topLevelWidgets().size();
  for (int i = 0; i < open; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

void Application::ListenForHandOffs(
    std::function<void(std::vector<std::string>)> take) {
  server_ = std::make_unique<InstanceServer>();
  server_->Listen(SocketPath(), [window = window_.get(),
                                 take = std::move(take)](
                                    std::vector<std::string> handed) {
    // Listed from the event loop, not from inside the socket's handler.
    QTimer::singleShot(0, window, [window, take, handed = std::move(handed)] {
      window->raise();
      window->activateWindow();
      take(handed);
    });
  });
}

void Application::Later(std::function<void()> task) {
  QTimer::singleShot(0, window_.get(), std::move(task));
}

void Application::RunUntilClosed() {
  QEventLoop loop;
  QObject::connect(window_.get(), &MainWindow::Closed, &loop,
                   &QEventLoop::quit);
  loop.exec();
}

void Application::CloseWindow() {
  server_.reset();
  window_.reset();
}

}  // namespace quilvarden
