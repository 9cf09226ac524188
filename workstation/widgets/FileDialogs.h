#pragma once

#include <QString>

class QWidget;

// Open and save dialogs behind one seam, so the database menu and the exports run headless in tests.
// An empty text means the operator cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The chosen file must exist.
    virtual QString openFileName(QWidget* parent, const QString& filter) = 0;
    // askOverwrite: an existing file is to be replaced, so the dialog asks first.
    virtual QString saveFileName(QWidget* parent, const QString& filter, bool askOverwrite = false) = 0;
    // An open dialog that starts in startDir; a seam that scripts the answer may ignore the folder.
    virtual QString openFileNameIn(QWidget* parent, const QString& startDir, const QString& filter) {
        (void)startDir;
        return openFileName(parent, filter);
    }

    static FileDialogs& current();
    static void install(FileDialogs* dialogs);
};
