/*
 * Turns every visible window's widget tree into one compact JSON object and passes it to
 * replaceFile for the path taken from the command line. write() adds the screens, the focused
 * widget and each shown top-level window. describe() recurses over visible children that are not
 * windows, and addText() adds the details of each kind: text, check state, tabs, menu entries or
 * visible rows. A dump is written once after the event loop starts and again each time the
 * SignalPipe calls back for SIGUSR1. takeFileArgument must run before QApplication is built, so
 * the switch never reaches it.
 */
#include "WidgetGeometryDump.h"

#include "SignalPipe.h"
#include "data/FileReplacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <csignal>
#include <cstring>

namespace {

// Matched exactly, and taken only when a file name follows it.
const char Switch[] = "--dump-widget-geometry";

// Every rectangle in the dump has this shape; callers map widget coordinates to global ones first.
QJsonObject rect(const QRect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

// A menu's entries are no widgets; each is given with its text and its place on the screen.
template <typename Geometry>
QJsonArray menuItems(const QList<QAction*>& actions, Geometry geometry, const QWidget* owner) {
    // geometry gives an action's rectangle in the owner's coordinates, which is mapped to the
    // screen; "enabled" is written only when it is false.
    QJsonArray items;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QRect local = geometry(action);
        QJsonObject item{{"text", action->text()},
                         {"name", action->objectName()},
                         {"rect", rect(QRect(owner->mapToGlobal(local.topLeft()), local.size()))}};
        if (!action->isEnabled())
            item["enabled"] = false;
        items.append(item);
    }
    return items;
}

// A list's rows are no widgets either: the rows in sight are given with their cells' texts and places.
void addRows(const QAbstractItemView* view, QJsonObject& entry) {
    // Without a model the entry gets no row keys at all.
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    const int rowCount = model->rowCount(root);
    const int columnCount = model->columnCount(root);
    // rowCount is the full count under the root, while "rows" holds only the rows in sight;
    // currentRow is -1 when nothing is current.
    entry["rowCount"] = rowCount;
    const QModelIndex current = view->currentIndex();
    entry["currentRow"] = current.isValid() ? current.row() : -1;
    const QRect viewport = view->viewport()->rect();
    QJsonArray rows;
    for (int row = 0; row < rowCount; ++row) {
        // Column 0's cell alone decides whether a row is in sight and gives the row's rectangle,
        // which is in viewport coordinates, so it is mapped through the viewport below.
        const QRect place = view->visualRect(model->index(row, 0, root));
        if (!place.intersects(viewport))
            continue;
        QJsonArray cells;
        // data() with no role reads the display text of each cell.
        for (int column = 0; column < columnCount; ++column)
            cells.append(model->index(row, column, root).data().toString());
        const QPoint topLeft = view->viewport()->mapToGlobal(place.topLeft());
        QJsonObject item{{"row", row}, {"cells", cells}, {"rect", rect(QRect(topLeft, place.size()))}};
        if (view->selectionModel() && view->selectionModel()->isRowSelected(row, root))
            item["selected"] = true;
        rows.append(item);
    }
    entry["rows"] = rows;
}

void addText(const QWidget* w, QJsonObject& entry) {
    // The casts are tried in this order and only the first kind that matches adds fields; a widget
    // of none of these kinds gets no text.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        entry["text"] = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        entry["text"] = button->text();
        if (button->isCheckable())
            entry["checked"] = button->isChecked();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // What the screen shows: a password field gives its mask characters, never the password.
        entry["text"] = edit->displayText();
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        entry["text"] = spin->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        entry["text"] = combo->currentText();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        entry["text"] = group->title();
        if (group->isCheckable())
            entry["checked"] = group->isChecked();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        entry["text"] = plain->toPlainText();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        entry["text"] = rich->toPlainText();
    } else if (const auto* status = qobject_cast<const QStatusBar*>(w)) {
        entry["text"] = status->currentMessage();
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        // Tabs are not widgets, so each one's text and screen rectangle are listed; "current" is
        // -1 for a bar with no tabs.
        QJsonArray items;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect local = tabs->tabRect(i);
            items.append(
                QJsonObject{{"text", tabs->tabText(i)},
                            {"rect", rect(QRect(tabs->mapToGlobal(local.topLeft()), local.size()))}});
        }
        entry["items"] = items;
        entry["current"] = tabs->currentIndex();
    } else if (const auto* menu = qobject_cast<const QMenu*>(w)) {
        // A menu and a menu bar each pass their own actionGeometry to the shared helper.
        entry["items"] = menuItems(
            menu->actions(), [menu](QAction* a) { return menu->actionGeometry(a); }, w);
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
        entry["items"] = menuItems(
            bar->actions(), [bar](QAction* a) { return bar->actionGeometry(a); }, w);
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        addRows(view, entry);
    }
}

QJsonObject describe(const QWidget* w) {
    QJsonObject entry;
    entry["class"] = QString::fromLatin1(w->metaObject()->className());
    entry["name"] = w->objectName();
    // The widget's own origin mapped to the screen, plus its size, gives the global rectangle a
    // test clicks in.
    entry["rect"] = rect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    // "enabled" and "focus" appear only when they differ from the usual enabled, unfocused state.
    if (!w->isEnabled())
        entry["enabled"] = false;
    if (w->hasFocus())
        entry["focus"] = true;
    if (!w->toolTip().isEmpty())
        entry["toolTip"] = w->toolTip();
    addText(w, entry);
    QJsonArray children;
    // Windows are skipped because topLevelWidgets lists them on their own in write(); a hidden
    // widget drops out together with its whole subtree.
    for (const QObject* child : w->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisible())
            children.append(describe(widget));
    }
    if (!children.isEmpty())
        entry["children"] = children;
    return entry;
}

} // namespace

QString WidgetGeometryDump::takeFileArgument(int& argc, char** argv) {
    QString file;
    // kept starts at 1, so argv[0] stays and the other arguments shift down over the removed pair.
    // Example: "prog --dump-widget-geometry out.json -x" leaves argc 2 and argv "prog", "-x". If
    // the switch is given twice, the last file wins; a switch at the end with no file stays in
    // argv.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Switch) == 0 && i + 1 < argc) {
            file = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    // main's argv must end with a null pointer at argv[argc], which the shortened list keeps.
    argv[argc] = nullptr;
    return file;
}

WidgetGeometryDump::WidgetGeometryDump(QString file, QObject* parent)
    : QObject(parent)
    , file(std::move(file)) {
    // Each SIGUSR1 the pipe reports leads to one more write().
    requests = std::make_unique<SignalPipe>(std::initializer_list<int>{SIGUSR1}, [this] { write(); });
    // The first dump tells the test that the program runs and takes requests; modal dialogs shown
    // during start-up run their own event loop, which serves the timer and the signals too.
    QTimer::singleShot(0, this, &WidgetGeometryDump::write);
}

WidgetGeometryDump::~WidgetGeometryDump() {
    requests.reset();
    // The suite may still ask while the program ends; a late request must not end it by a signal.
    signal(SIGUSR1, SIG_IGN);
}

void WidgetGeometryDump::write() {
    QJsonObject dump;
    // seq counts dumps from 1, so a reader can tell a new dump from one it has already read.
    dump["seq"] = ++written;
    QJsonArray screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(QJsonObject{{"name", screen->name()},
                                   {"geometry", rect(screen->geometry())},
                                   {"available", rect(screen->availableGeometry())}});
    dump["screens"] = screens;
    // focus and focusClass are empty strings when no widget of the application has focus.
    const QWidget* focus = QApplication::focusWidget();
    dump["focus"] = focus ? focus->objectName() : QString();
    dump["focusClass"] = focus ? QString::fromLatin1(focus->metaObject()->className()) : QString();
    QJsonArray windows;
    // Hidden top-level widgets, such as dialogs already closed, are left out; each shown window
    // adds its title, its frame rectangle with decorations, and its modal, modified and active
    // flags.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QJsonObject window = describe(top);
        window["title"] = top->windowTitle();
        window["frame"] = rect(top->frameGeometry());
        window["modal"] = top->isModal();
        window["modified"] = top->isWindowModified();
        window["active"] = top->isActiveWindow();
        windows.append(window);
    }
    dump["windows"] = windows;
    // The whole dump is a single line of compact JSON handed to replaceFile with the path.
    replaceFile(file, QJsonDocument(dump).toJson(QJsonDocument::Compact));
}
