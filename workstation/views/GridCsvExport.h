#pragma once

#include "data/StringGrid.h"
#include "views/GridCsv.h"

#include <QString>

class QProgressBar;
class QWidget;

// The export of a shown grid to a CSV file, as the three views run it: the grid is disabled while it
// runs, the operator picks the file, the progress bar moves row by row, and the box doneText (caption
// "Сохранено!") ends it. rows is a copy, as the grid may be refilled once the export has ended. A file that
// cannot be written is reported with its name and the reason, and leaves an earlier file of that name as it
// was. True when a file was written.
bool exportGridToCsv(QWidget& grid, QProgressBar& progressBar, StringGrid rows, const QString& doneText);
// The box that tells an export's file could not be written: its name and the reason.
void showExportFailure(const QString& path, const QString& reason);
// The same for cells made as they are written (the journal's); source must not change while it runs.
bool exportGridToCsv(QWidget& grid, QProgressBar& progressBar, const GridCsv::Source& source,
                     const QString& doneText);
