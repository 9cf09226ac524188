#pragma once

#include <QString>

#include <stdexcept>

// Every failure of a data operation: engine errors with the data layer's texts, refused values,
// texts that Windows-1251 cannot hold. Handlers catch it and show shownText() to the operator; text()
// holds the details (the engine's own words, the statement) for the error log and the administrator.
class DbError : public std::runtime_error {
public:
    // The common reasons an operator can act on; the engine's text alone names them only in English.
    // Duplicate: a row would repeat the key of a unique index, which a caller that gave the key from what
    // it read may answer by reading again and retrying.
    enum class Cause {
        Other,
        NotADatabase,
        CannotOpen,
        ReadOnly,
        Busy,
        EmptyFile,
        // The database file is not there: a share that is not mounted, a file moved away. It is not
        // created anew, which would start an empty database in its place.
        MissingFile,
        ServerUnavailable,
        Duplicate,
        // The file was deleted or replaced while open: the connection must open it again.
        FileGone,
        // The signed-in operator was deleted (by another workstation): nothing may be stored in that name.
        OperatorGone
    };

    // `operatorLine`: the plain Russian line for the operator where the text is the engine's.
    explicit DbError(const QString& text, Cause cause = Cause::Other, const QString& operatorLine = {})
        : std::runtime_error(text.toStdString())
        , message(text)
        , reason(cause)
        , line(operatorLine) {}
    // The data layer's own text, kept whole for technicians.
    QString text() const { return message; }
    Cause cause() const { return reason; }
    // What the operator sees: the Russian line, never a statement or the engine's English.
    QString shownText() const;

private:
    QString message;
    Cause reason;
    QString line;
};
