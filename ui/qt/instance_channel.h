// The local socket through which a start with files hands them to the
// instance that already runs, carrying the message of
// core/program/hand_off_message.h. The socket's place is
// platform/posix/instance_socket_path.h's.

#ifndef QUILVARDEN_UI_QT_INSTANCE_CHANNEL_H_
#define QUILVARDEN_UI_QT_INSTANCE_CHANNEL_H_

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace quilvarden {

// Serves the socket in the running instance: every complete message is
// confirmed to its sender and handed to the receiver given at Listen. At
// most kMaxConnections connections are served at a time; one more is closed
// as soon as it is accepted. A connection that sends nothing for
// kIdleTimeoutMs milliseconds is closed. So no number of idle or stuck
// peers can use up the descriptors of the process, which would end the
// listening for good.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  using Receiver = std::function<void(std::vector<std::string>)>;
  static constexpr int kMaxConnections = 8;
  static constexpr int kIdleTimeoutMs = 3000;

  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Listens at `socket_path` (only this user may connect). A socket left by
  // an instance that has ended is replaced; one that another instance still
  // serves is left alone, and false is returned.
  bool Listen(const std::string& socket_path, Receiver receiver);

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QLocalServer* server_ = nullptr;
  Receiver receiver_;
  int connections_ = 0;  // served now
};

// Hands `paths` to the instance serving `socket_path`. True once that
// instance has confirmed the message; false when none answers within
// `timeout_ms` milliseconds for each step. Blocks the calling thread.
bool SendPathsToRunningInstance(const std::string& socket_path,
                                const std::vector<std::string>& paths,
                                int timeout_ms = 5000);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_INSTANCE_CHANNEL_H_
