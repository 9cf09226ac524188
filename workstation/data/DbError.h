#pragma once

#include <QString>

#include <stdexcept>

// Every failure of a data operation: engine errors with the data layer's texts, refused values,
// texts that Windows-1251 cannot hold. Handlers catch it and show what() to the operator.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text)
        : std::runtime_error(text.toStdString())
        , message(text) {}
    QString text() const { return message; }

private:
    QString message;
};
