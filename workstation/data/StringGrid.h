#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Rows × columns of texts: what a data operation fills for a page's list or grid (the page copies it into
// its widget) and what CSV export writes. Cell texts are final, so they are tested without a window.
class StringGrid {
public:
    StringGrid() = default;
    explicit StringGrid(int columns)
        : columns(columns) {}

    int rowCount() const { return int(rowTexts.size()); }
    int columnCount() const { return columns; }
    void setColumnCount(int count) {
        columns = count;
        for (QStringList& row : rowTexts)
            fit(row);
    }

    // Short rows are padded with empty cells and long ones cut, so every row has columnCount() cells.
    void appendRow(QStringList cells) {
        fit(cells);
        rowTexts.append(std::move(cells));
    }
    // Room for count rows in all, for a fill whose size is known.
    void reserveRows(int count) { rowTexts.reserve(count); }
    const QStringList& row(int r) const { return rowTexts.at(r); }
    const QString& cell(int r, int c) const { return rowTexts.at(r).at(c); }
    void setCell(int r, int c, const QString& text) { rowTexts[r][c] = text; }

    // Removes the rows and the selection; the column count stays.
    void clear() {
        rowTexts.clear();
        selectedRow = -1;
    }

    // The row the page should select and focus after filling, -1 for none.
    int selectedRow = -1;

private:
    void fit(QStringList& cells) const {
        while (cells.size() < columns)
            cells.append(QString());
        if (cells.size() > columns)
            cells.resize(columns);
    }

    int columns = 0;
    QVector<QStringList> rowTexts;
};
