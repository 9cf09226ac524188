/*
 * Wires the actions of a catalogue page. add creates an action owned by the page, with its
 * shortcut scoped to the page and its children. It puts the action in the list's context menu and
 * lets the tool button trigger it. Every route, whether shortcut, menu, button, double click or
 * Enter, runs the handler through runHandler. deleteAfterConfirm asks first and reports a refusal.
 */
#include "CatalogueActions.h"

#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/TFConfirm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QToolButton>

namespace CatalogueActions {

namespace {

class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , handler(std::move(handler)) {}

protected:
    // Both Return and the keypad Enter are consumed, so the view does not also act on the key.
    // Other events go through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                runHandler(handler);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler;
};

} // namespace

QAction* add(QWidget* page, QAbstractItemView* list, QToolButton* button, const QString& text,
             const QKeySequence& shortcut, std::function<void()> handler) {
    auto* action = new QAction(text, page);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page->addAction(action);
    // ActionsContextMenu builds the list's right-click menu from its actions, so each added action
    // appears there.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addAction(action);
    QObject::connect(action, &QAction::triggered, page,
                     [handler = std::move(handler)] { runHandler(handler); });
    // The button triggers the action rather than the handler, so it reaches the handler the same
    // way the shortcut does.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return action;
}

void editOnDoubleClickAndEnter(QAbstractItemView* list, std::function<void()> handler) {
    // The filter takes a copy, owned by the list. The handler is moved only afterwards into the
    // double-click lambda.
    list->installEventFilter(new EnterKeyFilter(list, handler));
    QObject::connect(list, &QAbstractItemView::doubleClicked, list,
                     [handler = std::move(handler)] { runHandler(handler); });
}

bool deleteAfterConfirm(TFConfirm& confirm, const QString& question, const QString& refusal,
                        const std::function<int()>& deleteRow) {
    confirm.setQuestion(question);
    if (!confirm.ask())
        return false;
    // Only a return of 1 counts as refused; any other value is taken as deleted.
    if (deleteRow() == 1) {
        Messages::current().error(refusal);
        return false;
    }
    return true;
}

} // namespace CatalogueActions
