#pragma once

#include <QByteArray>
#include <QString>

// Plain Russian for the faults an operator can meet. The engines and the C library speak English (and
// name SQL statements); their texts go to the error log, these lines to the operator.
namespace FaultText {

// A PostgreSQL error by its SQLSTATE: the exact code where it says more than its class, else the class.
QString serverState(const QByteArray& sqlstate);
// A connection the server was never reached on, from libpq's text; the server's own refusals carry a
// SQLSTATE (the connection asks for verbose messages), which wins.
QString serverConnection(const QString& libpqMessage);
// An SQLite result code, extended or primary.
QString sqliteCode(int code);
// A statement the program itself got wrong (its values do not fit it).
QString programFault();
// A system error number (errno), with its number for codes the table lacks.
QString systemError(int errorNumber);

} // namespace FaultText
