// The local socket through which a start with files hands them to the
// instance that already runs.

#ifndef QUILVARDEN_UI_QT_INSTANCE_CHANNEL_H_
#define QUILVARDEN_UI_QT_INSTANCE_CHANNEL_H_

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace quilvarden {

// The socket's full name in `folder`, or "" when `folder` is not fit to hold
// it: it must be a real folder (not a symlink) owned by this user and closed
// to everyone else (no group or other permission bits), so that no other
// user can connect, listen in its place or swap the socket.
std::string InstanceSocketPath(const std::string& folder);
// The same check for a folder that must belong to the user `owner`.
std::string InstanceSocketPath(const std::string& folder, uint32_t owner);

// Encodes `paths` as one message of the channel; DecodePathsMessage gives
// them back with their exact bytes. Decoding stops at the first malformed
// or oversized field and reports it.
QByteArray EncodePathsMessage(const std::vector<std::string>& paths);
enum class DecodeResult { kComplete, kIncomplete, kMalformed };
DecodeResult DecodePathsMessage(const QByteArray& message,
                                std::vector<std::string>* paths);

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
