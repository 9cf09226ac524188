#pragma once

#include "DbError.h"
#include "SqlDatabase.h"

#include <QDateTime>
#include <QString>

// Numbers exchanged with the database use "." whatever the locale.
namespace NumberText {

// General floating form: up to 15 significant digits, no trailing zeros (45000.5, 25, 0.01).
QString generalForm(double value);

// The form a real stored in a table column reads in: 15 significant digits and a ".0" on whole numbers
// (25.0, 0.01, 1.0e+20), as the database file's engine writes it, so both engines read alike.
QString storedRealForm(double value);

// A number that travels as text between the parts of the workstation (an id, a weight, a price, a date)
// and goes into a statement where a bare numeric literal stood: a whole number binds as an integer,
// any other plain decimal as a real, as the engine would read the literal. Anything else throws DbError
// and nothing is stored, since a bare text here could change what the statement does.
SqlValue toSqlNumber(const QString& text);
// The DbError toSqlNumber throws for a text that is no number.
DbError notANumber(const QString& text);

// A moment as a day serial bound where a statement had its general floating form, so it is rounded to
// 15 significant digits exactly as that text was.
SqlValue toSqlSerial(const QDateTime& moment);

} // namespace NumberText
