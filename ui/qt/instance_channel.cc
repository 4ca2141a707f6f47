/*
 * Passes file paths from one process to another over a local socket, both ends in one place. The
 * serving side listens, accepts connections up to a bound and gathers each one's bytes until the
 * decoder finds a whole message or rejects it. A whole message is answered with one confirmation
 * byte and its paths go to the receiver. The sending side blocks through connect, write and read,
 * and reports success only on that byte.
 */
#include "ui/qt/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>
#include <cstdint>

#include "core/program/hand_off_message.h"

namespace quilvarden {

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const std::string& socket_path, Receiver receiver) {
  if (socket_path.empty()) return false;
  const QString name = QString::fromLocal8Bit(socket_path.c_str());
  receiver_ = std::move(receiver);
  // Someone answers there: another instance serves the channel. (Listening
  // with access options would silently take the name over, so ask first.)
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(300)) {
      probe.abort();
      return false;
    }
  }
  // What is left there is a socket nobody serves any more.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) return false;
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
  return true;
}

void InstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (connections_ >= kMaxConnections) {
      socket->abort();
      // Nothing is connected to this socket yet and it was not counted, so it can go at once.
      delete socket;
      continue;
    }
    ++connections_;
    // The count falls when the socket object is destroyed, not when it disconnects, so sockets
    // waiting for deleteLater still fill a place.
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(kIdleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
      idle->start();
      Read(socket);
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    idle->start();
  }
}

void InstanceServer::Read(QLocalSocket* socket) {
  QByteArray buffer = socket->property("buffer").toByteArray();
  buffer += socket->readAll();
  std::vector<std::string> paths;
  const DecodeResult result = DecodePathsMessage(
      std::string_view(buffer.constData(), static_cast<size_t>(buffer.size())),
      &paths);
  if (result == DecodeResult::kIncomplete) {
    // A message may arrive in pieces; the bytes so far stay with the socket and are decoded again
    // from the start with the next piece.
    socket->setProperty("buffer", buffer);
    return;
  }
  socket->setProperty("buffer", QByteArray());
  if (result == DecodeResult::kComplete) {
    // Confirmed before the receiver runs, so the sender does not wait for its work. A rejected
    // message gets no byte, only the close, which the sender takes as failure.
    socket->write(&kHandOffConfirmation, 1);
    socket->flush();
    if (receiver_) receiver_(std::move(paths));
  }
  socket->disconnectFromServer();
}

bool SendPathsToRunningInstance(const std::string& socket_path,
                                const std::vector<std::string>& paths,
                                int timeout_ms) {
  if (socket_path.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromLocal8Bit(socket_path.c_str()));
  if (!socket.waitForConnected(timeout_ms)) return false;
  const std::string message = EncodePathsMessage(paths);
  socket.write(message.data(), static_cast<qint64>(message.size()));
  // The wait calls drive the socket themselves, so no event loop is needed here. Each wait has the
  // whole timeout, so the total can exceed it.
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(timeout_ms)) return false;
  }
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(timeout_ms)) return false;
  }
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kHandOffConfirmation;
}

}  // namespace quilvarden
