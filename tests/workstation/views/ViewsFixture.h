#pragma once

#include "ScriptedMessages.h"
#include "data/SqliteDatabase.h"
#include "shell/Workstation.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TFMain;

// The file's lines as Python's csv module reads them, with ";" between cells, from Windows-1251.
QList<QStringList> readCsv(const QString& file);
QByteArray fileBytes(const QString& file);

class TTSqlBD;

// A workstation on a new database in a temporary folder, signed in as "Admin" with every right, with
// scripted messages and file dialogs, and a second connection to shape what was stored.
class ViewsFixture : public ::testing::Test {
protected:
    ViewsFixture();
    ~ViewsFixture() override;

    TFMain& main() const;
    TTSqlBD& bd() const;
    QString path(const QString& name) const { return dir.filePath(name); }

    void signInAs(const QString& userId, qint32 mask);
    QString addOperator(const QString& login);
    QString addGood(const QString& name, const QString& code = QStringLiteral("15"));
    // A container of type 1 of the signed-in operator, created at the moment given.
    qint64 addBox(const QDateTime& created = QDateTime::currentDateTime());
    qint64 pack(qint64 box, const QString& goodId, const QString& qtty,
                const QString& tara = QStringLiteral("0"), const QString& price = QStringLiteral("25"),
                const QString& note = QString());

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedFileDialogs fileDialogs;
    std::unique_ptr<Workstation> workstation;
    SqliteDatabase raw;
};
