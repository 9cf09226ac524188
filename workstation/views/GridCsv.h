#pragma once

#include "data/StringGrid.h"

#include <QString>

#include <functional>

// The CSV file of a grid as spreadsheets on the operators' desktops read it: Windows-1251, one line per
// grid row (the header row first) ended by CR LF, every cell followed by ";", the last one included.
namespace GridCsv {

// The dialog's name, with the extension (".csv") appended when it holds no "." anywhere (a dot in a folder
// name counts).
QString fileNameFor(const QString& chosen, const QString& extension = QStringLiteral(".csv"));

// A cell as written: as shown, or in double quotes with inner quotes doubled when it holds ";", a
// double quote, CR or LF, so that such a cell does not split its line. A cell that begins with "=", "+",
// "-", "@", TAB or CR and is not a plain number is quoted with an apostrophe first, so that a spreadsheet
// shows it as text instead of running it as a formula.
QString cellText(const QString& shown);

// The cells written: rows × columns, row 0 being the header row.
struct Source {
    int rows = 0;
    int columns = 0;
    std::function<QString(int row, int column)> cell;
};

// Writes the whole grid next to path and then puts it in place, so a failure leaves an earlier file of
// that name as it was. progress gets the percentage done (r × 100 / rows) whenever it changes. The
// result is empty on success and the reason of the failure otherwise.
QString write(const StringGrid& grid, const QString& path, const std::function<void(int percent)>& progress);
QString write(const Source& source, const QString& path, const std::function<void(int percent)>& progress);

} // namespace GridCsv
