/*
 * Appends ".sl3" to a file name unless its last four characters already match it, ignoring letter
 * case.
 */
#include "DbFileName.h"

QString withDatabaseExtension(const QString& fileName) {
    if (fileName.right(4).compare(QStringLiteral(".sl3"), Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QStringLiteral(".sl3");
}
