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

QString QtFileDialogs::saveFileName(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The ".sl3" rule of the caller decides the extension; the dialog must not append one of its own,
    // and an existing file is opened rather than overwritten, so no overwrite question either.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
