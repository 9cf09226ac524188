#pragma once

#include "ScriptedMessages.h"
#include "data/TTSqlBD.h"
#include "shell/MainWindowPageHosts.h"
#include "shell/TFMain.h"
#include "shell/Workstation.h"

#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// File dialogs that also note the folder each open dialog starts in.
class FolderNotingFileDialogs : public ScriptedFileDialogs {
public:
    QString openFileNameIn(QWidget* parent, const QString& startDir, const QString& filter) override {
        startDirs << startDir;
        return openFileName(parent, filter);
    }
    QStringList startDirs;
};

// A workstation in a temporary program folder, on a new database, with operator 1 signed in holding
// every right; messages and file dialogs are scripted.
class AdminFixture : public ::testing::Test {
protected:
    AdminFixture();
    ~AdminFixture() override;

    TFMain& main() const { return workstation->main(); }
    TTSqlBD& db() const { return workstation->sqlBD(); }
    QString formatsDir() const;

    // Queues a script for the next modal dialog, cast to its class.
    template <class Dialog> void onNextDialog(std::function<int(Dialog&)> script) {
        messages.dialogScripts.push_back([script](QDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            EXPECT_NE(typed, nullptr) << dialog.objectName().toStdString();
            return typed ? script(*typed) : int(QDialog::Rejected);
        });
    }
    // Queues the answer of the shared confirmation dialog.
    void confirmNext(bool yes);
    // Packs one item of the good outside containers for the signed-in operator.
    void packOne(const QString& goodId);

    QTemporaryDir dir;
    ScriptedMessages messages;
    FolderNotingFileDialogs fileDialogs;
    std::unique_ptr<Workstation> workstation;
};
