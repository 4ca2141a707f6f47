#include "ui/qt/instance_channel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>
#include <cstdint>

namespace quilvarden {

namespace {

const char kSocketName[] = "quilvarden.socket";
const char kMagic[4] = {'Q', 'V', 'P', '1'};
constexpr char kConfirmation = '\x06';

// Bounds of one message, far above any real use, so a bad peer cannot make
// the running instance hold unbounded memory.
constexpr uint32_t kMaxPaths = 4u * 1024u * 1024u;
constexpr uint32_t kMaxPathBytes = 1024u * 1024u;
constexpr qsizetype kMaxMessageBytes = 512 * 1024 * 1024;

void AppendU32(QByteArray* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->append(static_cast<char>(value >> (8 * i)));
}

bool ReadU32(const QByteArray& in, qsizetype* at, uint32_t* value) {
  if (in.size() - *at < 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<uint32_t>(static_cast<uint8_t>(in[*at + i])) << (8 * i);
  }
  *at += 4;
  *value = v;
  return true;
}

}  // namespace

std::string InstanceSocketPath(const std::string& folder) {
  return InstanceSocketPath(folder, ::geteuid());
}

std::string InstanceSocketPath(const std::string& folder, uint32_t owner) {
  if (folder.empty() || folder[0] != '/') return std::string();
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return std::string();
  if (!S_ISDIR(st.st_mode) || st.st_uid != owner || (st.st_mode & 077) != 0) {
    return std::string();
  }
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + kSocketName;
}

QByteArray EncodePathsMessage(const std::vector<std::string>& paths) {
  QByteArray out(kMagic, sizeof kMagic);
  AppendU32(&out, static_cast<uint32_t>(paths.size()));
  for (const std::string& path : paths) {
    AppendU32(&out, static_cast<uint32_t>(path.size()));
    out.append(path.data(), static_cast<qsizetype>(path.size()));
  }
  return out;
}

DecodeResult DecodePathsMessage(const QByteArray& message,
                                std::vector<std::string>* paths) {
  paths->clear();
  const qsizetype magic_size = sizeof kMagic;
  if (message.size() < magic_size) {
    return QByteArray(kMagic, message.size()) == message
               ? DecodeResult::kIncomplete
               : DecodeResult::kMalformed;
  }
  if (QByteArray(kMagic, magic_size) != message.left(magic_size)) {
    return DecodeResult::kMalformed;
  }
  qsizetype at = magic_size;
  uint32_t count = 0;
  if (!ReadU32(message, &at, &count)) return DecodeResult::kIncomplete;
  if (count > kMaxPaths) return DecodeResult::kMalformed;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadU32(message, &at, &length)) return DecodeResult::kIncomplete;
    if (length == 0 || length > kMaxPathBytes) return DecodeResult::kMalformed;
    if (message.size() - at < static_cast<qsizetype>(length)) {
      return DecodeResult::kIncomplete;
    }
    paths->emplace_back(message.constData() + at, length);
    at += length;
  }
  return at == message.size() ? DecodeResult::kComplete
                              : DecodeResult::kMalformed;
}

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
      delete socket;
      continue;
    }
    ++connections_;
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
  const DecodeResult result = buffer.size() > kMaxMessageBytes
                                  ? DecodeResult::kMalformed
                                  : DecodePathsMessage(buffer, &paths);
  if (result == DecodeResult::kIncomplete) {
    socket->setProperty("buffer", buffer);
    return;
  }
  socket->setProperty("buffer", QByteArray());
  if (result == DecodeResult::kComplete) {
    socket->write(&kConfirmation, 1);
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
  socket.write(EncodePathsMessage(paths));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(timeout_ms)) return false;
  }
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(timeout_ms)) return false;
  }
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kConfirmation;
}

}  // namespace quilvarden
