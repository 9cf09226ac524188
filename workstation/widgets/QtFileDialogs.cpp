#include "QtFileDialogs.h"

#include <QFileDialog>

QString QtFileDialogs::openFileName(QWidget* parent, const QString& filter) {
    return openFileNameIn(parent, QString(), filter);
}

QString QtFileDialogs::openFileNameIn(QWidget* parent, const QString& startDir, const QString& filter) {
    QFileDialog dialog(parent, QString(), startDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtFileDialogs::saveFileName(QWidget* parent, const QString& filter, bool askOverwrite) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller's rule decides the extension; the dialog must not append one of its own. A database
    // that exists is opened rather than overwritten, so only callers that replace the file ask.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !askOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
