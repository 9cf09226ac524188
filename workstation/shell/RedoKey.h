#pragma once

class QCoreApplication;
class QObject;

// Ctrl+Y redoes in every text field, as Ctrl+Z undoes: the key operators know from the stations' other
// programs. Where the platform's own redo key is another one (Ctrl+Shift+Z on Linux desktops), Ctrl+Y in
// a text field reaches the field as that key, before any window shortcut; elsewhere Ctrl+Y is left alone.
// Returns the filter, owned by the application.
QObject* installRedoKey(QCoreApplication& app);
