#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAbstractItemView;
class TFConfirm;
class QAction;
class QToolButton;
class QWidget;

// The entries of a catalogue page's pop-up menu: each has its shortcut while the page has the focus,
// appears in the list's context menu and is run by its tool button.
namespace CatalogueActions {

QAction* add(QWidget* page, QAbstractItemView* list, QToolButton* button, const QString& text,
             const QKeySequence& shortcut, std::function<void()> handler);
// Double click and Enter in the list run handler; the Enter key goes no further.
void editOnDoubleClickAndEnter(QAbstractItemView* list, std::function<void()> handler);

// Asks question in the shared confirmation dialog; on "ДА" runs deleteRow, which answers 1 when the row
// may not go: then refusal is shown. True when the row was deleted.
bool deleteAfterConfirm(TFConfirm& confirm, const QString& question, const QString& refusal,
                        const std::function<int()>& deleteRow);

} // namespace CatalogueActions
