#pragma once

#include "LabelTemplate.h"

#include <QByteArray>
#include <QString>

// Writes a label template as .fr3 XML (UTF-8, one element a line), keeping every attribute in its order
// and every element the workstation does not understand. Attribute values escape <, >, ", &, CR, LF and
// tab, as the format does, so multi-line memo texts survive.
class Fr3Writer {
public:
    static QByteArray toBytes(const LabelTemplate& report);
    // Replaces the file only once the whole text is written; on failure the old file stays and `error`
    // says why.
    static bool writeFile(const LabelTemplate& report, const QString& path, QString* error = nullptr);
};
