#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A whole query result as texts, already converted by the reading rules (declared INTEGER/BOOLEAN,
// other declared types, expressions by the first row's storage class).
class QueryResult {
public:
    QueryResult() = default;
    QueryResult(QStringList columns, QVector<QStringList> rows)
        : columnNames(std::move(columns))
        , rowTexts(std::move(rows)) {}

    int rowCount() const { return rowTexts.size(); }
    bool isEmpty() const { return rowTexts.isEmpty(); }
    const QStringList& columns() const { return columnNames; }
    QString value(int row, int column) const { return rowTexts.at(row).at(column); }
    const QStringList& row(int row) const { return rowTexts.at(row); }
    // By column name, ignoring case as the engine does; throws DbError for an unknown name.
    QString value(int row, const QString& column) const;

private:
    QStringList columnNames;
    QVector<QStringList> rowTexts;
};
