/*
 * Runs a CSV export from a view. A scope guard disables the grid for the whole run, and a file
 * name is asked for. GridCsv::write then makes the file while its progress callback moves the bar
 * and lets the window repaint, and a message box reports the end or the failure. The StringGrid
 * form wraps its copy in a Source and follows the same path.
 */
#include "GridCsvExport.h"

#include "GridCsv.h"
#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>

namespace {

// Enables the grid again however the export ends.
class DisabledWhileExporting {
public:
    explicit DisabledWhileExporting(QWidget& grid)
        : grid(grid) {
        grid.setEnabled(false);
    }
    // Runs on every return, a cancelled dialog and a failed write included.
    ~DisabledWhileExporting() { grid.setEnabled(true); }

private:
    QWidget& grid;
};

} // namespace

void showExportFailure(const QString& path, const QString& reason) {
    Messages::current().error(QStringLiteral("Не удалось сохранить файл \"%1\":\r\n%2")
                                  .arg(QDir::toNativeSeparators(path), reason));
}

bool exportGridToCsv(QWidget& grid, QProgressBar& progressBar, StringGrid rows, const QString& doneText) {
    GridCsv::Source source;
    source.rows = rows.rowCount();
    source.columns = rows.columnCount();
    // The lambda refers to the local copy, which lives until the call below returns.
    source.cell = [&rows](int row, int column) {
        return rows.cell(row, column);
    };
    return exportGridToCsv(grid, progressBar, source, doneText);
}

bool exportGridToCsv(QWidget& grid, QProgressBar& progressBar, const GridCsv::Source& source,
                     const QString& doneText) {
    DisabledWhileExporting disabled(grid);
    const QString chosen = FileDialogs::current().saveFileName(&grid, QStringLiteral("CSV (*.csv)"), true);
    // An empty name means the dialog was cancelled; the guard still enables the grid again.
    if (chosen.isEmpty())
        return false;
    const QString path = GridCsv::fileNameFor(chosen);

    progressBar.setRange(0, 100);
    progressBar.setValue(0);
    progressBar.show();
    const QString failure = GridCsv::write(source, path, [&progressBar](int percent) {
        progressBar.setValue(percent);
        // The window repaints and its timers run; clicks and keys wait, so nothing refills the grid or
        // replaces the page while its rows are written.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!failure.isEmpty()) {
        progressBar.hide();
        showExportFailure(path, failure);
        return false;
    }
    // On success the box is shown while the bar still stands at its last value, and the bar is
    // hidden only after the box returns.
    Messages::current().informationCaptioned(QStringLiteral("Сохранено!"), doneText);
    progressBar.hide();
    return true;
}
