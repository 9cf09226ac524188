/*
 * An application-wide event filter turns Ctrl+Y in text fields into the platform's first redo
 * binding, and claims the shortcut override so window shortcuts never see it; installRedoKey makes
 * the filter a child of the application and installs it.
 */
#include "RedoKey.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isTextField(const QObject* object) {
    if (const auto* box = qobject_cast<const QComboBox*>(object))
        return box->isEditable();
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

class RedoKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Y) || !isTextField(watched))
            return false;
        const QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
        // An empty list leaves no key to translate to. A list that already holds Ctrl+Y means the
        // field handles Ctrl+Y as redo by itself.
        if (redo.isEmpty() || redo.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
            return false; // the platform's own key already
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the field's redo, not a shortcut of its window
            return true;
        }
        // Only the first key of the first binding is sent, as one key press to the same field; for
        // example, Ctrl+Shift+Z.
        const QKeyCombination platformRedo = redo.first()[0];
        QKeyEvent translated(QEvent::KeyPress, platformRedo.key(), platformRedo.keyboardModifiers());
        QCoreApplication::sendEvent(watched, &translated);
        return true;
    }
};

} // namespace

QObject* installRedoKey(QCoreApplication& app) {
    auto* filter = new RedoKey(&app);
    app.installEventFilter(filter);
    return filter;
}
