// A drag source for the end-to-end test: a small window that, when the mouse
// is pressed on it, starts a drag carrying text/uri-list for the paths given
// on its command line.
//
// The URI list is built from the raw bytes of each path by EncodeFileUri,
// so that names which are not valid UTF-8 (or hold a newline) travel
// exactly; each line ends with CRLF. The drop travels to the other process
// through the window system's drag protocol.
//
// Usage: e2e_drag_source PATH...
// Every PATH must be absolute. The window's title is "qv-e2e-drag-source".
// When the drag ends the program prints "drop: copy", "drop: move",
// "drop: link" or "drop: ignored" on standard output, serves the target's
// request for the data for a few seconds and exits: 0 when the target
// accepted the drop, 3 when it did not, 2 on bad usage.

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/uri_list.h"

namespace quilvarden {
namespace {

// The text/uri-list bytes for `paths`: one file URL per line, CRLF after
// each.
QByteArray UriListBytes(const std::vector<std::string>& paths) {
  QByteArray out;
  for (const std::string& path : paths) {
    const std::string uri = EncodeFileUri(path);
    out.append(uri.data(), static_cast<qsizetype>(uri.size()));
    out.append("\r\n");
  }
  return out;
}

// How long the program goes on after the drag ends, so the target can fetch
// the dropped data from it.
constexpr int kLingerMs = 5000;

class DragSource : public QWidget {
 public:
  explicit DragSource(QByteArray uri_list) : uri_list_(std::move(uri_list)) {
    setWindowTitle(QStringLiteral("qv-e2e-drag-source"));
    setFixedSize(160, 120);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x30, 0x60, 0xC0));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("drag me"));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || dragging_) return;
    dragging_ = true;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), uri_list_);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(
        Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    const char* name = "ignored";
    if (action == Qt::CopyAction) name = "copy";
    if (action == Qt::MoveAction) name = "move";
    if (action == Qt::LinkAction) name = "link";
    std::printf("drop: %s\n", name);
    std::fflush(stdout);
    // The target asks for the data after the drop; the process stays to
    // serve that request.
    const int code = action == Qt::IgnoreAction ? 3 : 0;
    QTimer::singleShot(kLingerMs, [code] { QApplication::exit(code); });
  }

 private:
  QByteArray uri_list_;
  bool dragging_ = false;
};

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) {
  // The paths are taken before Qt sees the command line, and Qt is given
  // none of it, so no path can be mistaken for one of its own options.
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '/') {
      std::fprintf(stderr, "e2e_drag_source: not an absolute path: %s\n",
                   argv[i]);
      return 2;
    }
    paths.emplace_back(argv[i]);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: e2e_drag_source PATH...\n");
    return 2;
  }
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  quilvarden::DragSource source(quilvarden::UriListBytes(paths));
  source.show();
  return app.exec();
}
