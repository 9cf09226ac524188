/*
 * Takes the scripted answers for questions, dialogs and file names, each call popping the front of
 * its queue and falling back to a refusal or cancel when the queue is empty.
 */
#include "ScriptedMessages.h"

#include <QDialog>

// Every question is recorded, even when no answer is queued and it returns false.
bool ScriptedMessages::question(const QString& text) {
    record(QStringLiteral("question"), text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

// Choices are taken first, then answers through question(). Each branch records the text exactly
// once, since question() records it itself.
Messages::Choice ScriptedMessages::questionYesNoCancel(const QString& text) {
    if (!choices.empty()) {
        record(QStringLiteral("question"), text);
        const Choice choice = choices.front();
        choices.pop_front();
        return choice;
    }
    if (!answers.empty())
        return question(text) ? Choice::Yes : Choice::No;
    record(QStringLiteral("question"), text);
    return Choice::Cancel;
}

// The dialog's name is recorded before its script runs. The script is popped before it is called,
// so a dialog opened inside it takes the next script. The script's return value becomes the
// dialog's result.
int ScriptedMessages::execDialog(QDialog& dialog) {
    dialogsRun << dialog.objectName();
    if (dialogScripts.empty())
        return QDialog::Rejected;
    DialogScript script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script(dialog);
}

// Every filter is recorded; an empty name stands for a cancelled dialog.
QString ScriptedFileDialogs::next(const QString& filter) {
    filters << filter;
    if (names.empty())
        return {};
    QString name = names.front();
    names.pop_front();
    return name;
}
