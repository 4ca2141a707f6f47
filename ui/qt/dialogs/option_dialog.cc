/*
 * Turns a dialog template into a fixed-size, window-modal QDialog and keeps its controls by
 * identifier for the subclasses to fetch. The constructor does all the building; afterwards the
 * overrides decide what may end the dialog. Since reject() is empty, both ways out, the close
 * event and a subclass's "Set", go through End().
 */
#include "ui/qt/dialogs/option_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "core/window/layout.h"
#include "ui/qt/qt_convert.h"

namespace quilvarden {
namespace {

QRect PixelRect(int x, int y, int width, int height) {
  return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y),
               DialogUnitsToPixelsX(width), DialogUnitsToPixelsY(height));
}

QWidget* MakeControl(const OptionControl& c, QWidget* parent) {
  const QString text = FromUtf8View(c.text);
  switch (c.kind) {
    case OptionControlKind::kLabel: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case OptionControlKind::kEdit: {
      auto* edit = new QLineEdit(parent);
      edit->setAlignment(c.centred ? Qt::AlignCenter : Qt::AlignLeft);
      return edit;
    }
    case OptionControlKind::kPushButton: {
      auto* button = new QPushButton(text, parent);
      // A push button in a QDialog is auto-default unless told otherwise, and Enter would then
      // press it.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
    case OptionControlKind::kCheckBox:
      return new QCheckBox(text, parent);
  }
  return nullptr;
}

}  // namespace

QFont WindowFont() {
  // The style hint lets Qt pick another sans-serif face where this one is not installed.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  // A size in pixels, unlike one in points, does not change with the screen's DPI, and the
  // controls have fixed pixel sizes.
  font.setPixelSize(11);
  return font;
}

OptionDialog::OptionDialog(QWidget* owner, const OptionDialogTemplate& layout)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setWindowModality(Qt::WindowModal);
  setFont(WindowFont());
  setWindowTitle(FromUtf8View(layout.caption));
  const QSize client(DialogUnitsToPixelsX(layout.width),
                     DialogUnitsToPixelsY(layout.height));
  setFixedSize(client);
  for (size_t i = 0; i < layout.control_count; ++i) {
    const OptionControl& c = layout.controls[i];
    QWidget* widget = MakeControl(c, this);
    widget->setGeometry(PixelRect(c.x, c.y, c.width, c.height));
    // The dialog owns the widget as its Qt parent; the map only points to it. Identifiers must be
    // unique, as a repeated one replaces the earlier entry.
    controls_[c.id] = widget;
  }
  // Centred in the work area of the owner's screen.
  QScreen* screen =
      owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - client.width()) / 2,
         area.y() + (area.height() - client.height()) / 2);
  }
  // The dialog itself holds the focus: no control has it until the user
  // clicks one or presses Tab.
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);
}

OptionDialog::~OptionDialog() = default;

QWidget* OptionDialog::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void OptionDialog::reject() {}

// Keys that the focused control leaves unhandled come up to the dialog. Accepting these three
// stops them here, before QDialog can act on them.
void OptionDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void OptionDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  // QDialog's own closeEvent would call reject(), which does nothing here, so the dialog has to be
  // ended explicitly.
  End();
}

void OptionDialog::End() { done(1); }

}  // namespace quilvarden
