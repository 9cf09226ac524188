#pragma once

#include "FileDialogs.h"

// Qt's own file dialogs. They never change the process's current directory.
class QtFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& filter, bool askOverwrite = false) override;
    QString openFileNameIn(QWidget* parent, const QString& startDir, const QString& filter) override;
};
