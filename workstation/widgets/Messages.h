#pragma once

#include <QString>

class QDialog;

// Every message to the operator goes through here, so each workflow runs headless in tests: the default
// shows message boxes and beeps, a test installs a scripted one that records texts and gives answers.
class Messages {
public:
    virtual ~Messages() = default;

    virtual void error(const QString& text) = 0; // error box, OK
    // An error box whose details (the engine's words, the statement) wait behind «Подробнее» for the
    // administrator; recorded as an error by default.
    virtual void errorWithDetails(const QString& text, const QString& details) {
        Q_UNUSED(details);
        error(text);
    }
    virtual void warning(const QString& text) = 0;     // warning box, OK
    virtual void information(const QString& text) = 0; // information box, OK
    virtual void attention(const QString& text) = 0;   // plain box captioned "Внимание!", OK
    // An information box with a caption of its own; recorded as an information by default.
    virtual void informationCaptioned(const QString& caption, const QString& text) {
        Q_UNUSED(caption);
        information(text);
    }
    virtual bool question(const QString& text) = 0; // yes/no; true for yes
    // A question that may also be put off: "Да", "Нет" and "Отмена", where Escape and closing the box
    // answer "Отмена". Without a box of its own it is a yes/no question.
    enum class Choice { Yes, No, Cancel };
    virtual Choice questionYesNoCancel(const QString& text) {
        return question(text) ? Choice::Yes : Choice::No;
    }
    virtual void beep() = 0; // the system default beep
    // Runs a modal dialog of ours (sign-in, confirmations, editors) and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;

    // The installed instance; the message-box one until a test installs another.
    static Messages& current();
    // Installs an instance owned by the caller; nullptr goes back to the message-box one.
    static void install(Messages* messages);

    // Makes `messages` the installed one while it lives, then puts back the one before.
    class Scope {
    public:
        explicit Scope(Messages& messages);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Messages* before;
    };
};
