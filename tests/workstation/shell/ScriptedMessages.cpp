#include "ScriptedMessages.h"

#include <QDialog>

bool ScriptedMessages::question(const QString& text) {
    record(QStringLiteral("question"), text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedMessages::execDialog(QDialog& dialog) {
    dialogsRun << dialog.objectName();
    if (dialogScripts.empty())
        return QDialog::Rejected;
    DialogScript script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script(dialog);
}

QString ScriptedFileDialogs::next(const QString& filter) {
    filters << filter;
    if (names.empty())
        return {};
    QString name = names.front();
    names.pop_front();
    return name;
}
