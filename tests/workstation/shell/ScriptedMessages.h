#pragma once

#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"

#include <QStringList>

#include <deque>
#include <functional>

// Messages for tests: records every text with its kind ("error", "warning", "information",
// "attention", "question"), counts beeps, answers questions from a queue (no when empty), and runs each
// modal dialog through the next queued script (rejected when none is queued). A question with
// "Отмена" takes the next of `choices`, else the next of `answers` as yes or no, else "Отмена" (Escape).
// Installs itself while it lives.
class ScriptedMessages : public Messages {
public:
    using DialogScript = std::function<int(QDialog&)>;

    ScriptedMessages() { Messages::install(this); }
    ~ScriptedMessages() override { Messages::install(nullptr); }

    void error(const QString& text) override { record(QStringLiteral("error"), text); }
    void errorWithDetails(const QString& text, const QString& more) override {
        details << more;
        error(text);
    }
    void warning(const QString& text) override { record(QStringLiteral("warning"), text); }
    void information(const QString& text) override { record(QStringLiteral("information"), text); }
    void attention(const QString& text) override { record(QStringLiteral("attention"), text); }
    void informationCaptioned(const QString& caption, const QString& text) override {
        captions << caption;
        record(QStringLiteral("information"), text);
    }
    bool question(const QString& text) override;
    Choice questionYesNoCancel(const QString& text) override;
    void beep() override { ++beeps; }
    int execDialog(QDialog& dialog) override;

    QStringList kinds;
    QStringList texts;
    QStringList captions; // of the information boxes that have their own
    QStringList details;  // behind «Подробнее…» of the error boxes that have them
    int beeps = 0;
    QStringList dialogsRun; // object names of the dialogs shown
    std::deque<bool> answers;
    std::deque<Choice> choices;
    std::deque<DialogScript> dialogScripts;

private:
    void record(const QString& kind, const QString& text) {
        kinds << kind;
        texts << text;
    }
};

// File dialogs for tests: each call takes the next queued name (empty, i.e. cancelled, when none).
class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs() { FileDialogs::install(this); }
    ~ScriptedFileDialogs() override { FileDialogs::install(nullptr); }

    QString openFileName(QWidget*, const QString& filter) override { return next(filter); }
    QString saveFileName(QWidget*, const QString& filter, bool askOverwrite = false) override {
        overwriteAsked << askOverwrite;
        return next(filter);
    }

    std::deque<QString> names;
    QStringList filters;
    QList<bool> overwriteAsked; // one entry per save dialog

private:
    QString next(const QString& filter);
};
