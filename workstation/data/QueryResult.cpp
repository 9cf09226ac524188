#include "QueryResult.h"

#include "DbError.h"

QString QueryResult::value(int row, const QString& column) const {
    // Callers mostly spell the name as the statement does: that is found without folding case.
    for (int i = 0; i < columnNames.size(); ++i) {
        if (columnNames.at(i) == column)
            return rowTexts.at(row).at(i);
    }
    for (int i = 0; i < columnNames.size(); ++i) {
        if (columnNames.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return rowTexts.at(row).at(i);
    }
    throw DbError(QStringLiteral("Нет столбца \"%1\" в результате запроса").arg(column));
}
