#pragma once

#include "LabelTemplate.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a label template (.fr3) into a LabelTemplate. The text is UTF-8; a file that is not valid UTF-8
// is read as Windows-1251, as older templates were saved. A template is accepted when it is well-formed
// XML with root TfrxReport and a label page of a usable size (above 0, at most 1 m a side); otherwise
// `error` gets one short Russian line saying why, for the status bar.
class Fr3Reader {
public:
    static std::optional<LabelTemplate> readFile(const QString& path, QString* error = nullptr);
    static std::optional<LabelTemplate> read(const QByteArray& bytes, QString* error = nullptr);
    // The file's bytes, or nothing with the reason ("файл не найден", "файл не читается: …").
    static std::optional<QByteArray> readBytes(const QString& path, QString* error = nullptr);

    // The text of the bytes, by the rule above.
    static QString decode(const QByteArray& bytes);
};
