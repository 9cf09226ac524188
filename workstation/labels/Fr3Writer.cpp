/*
 * Writes a template's element tree as .fr3 text: a UTF-8 declaration, then each element
 * recursively with its attributes in their stored order. The whole text is built in one QString
 * and converted to UTF-8 once. writeFile hands those bytes to replaceFile and passes its message
 * on through error.
 */
#include "Fr3Writer.h"

#include "data/FileReplacement.h"

namespace {

// Serves both attribute values and element text. CR, LF and tab become character references
// because an XML parser turns literal ones inside attribute values into spaces, which would lose
// memo line breaks.
void escapeInto(QString& out, const QString& value) {
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\t':
            out += QLatin1String("&#9;");
            break;
        default:
            out += c;
        }
    }
}

// Elements go one a line, except inside an element that holds text (`compact`): a line break there
// would become part of its text when the file is read again.
void writeElement(QString& out, const Fr3Element& e, bool compact = false) {
    // In compact mode no line end follows the element, so nothing but its own markup is added to
    // the parent's text.
    const QLatin1String lineEnd(compact ? "" : "\r\n");
    out += QLatin1Char('<');
    out += e.tag;
    for (const Fr3Element::Attribute& a : e.attributes) {
        out += QLatin1Char(' ');
        out += a.first;
        out += QLatin1String("=\"");
        escapeInto(out, a.second);
        out += QLatin1Char('"');
    }
    // An element with neither children nor text becomes self-closing.
    if (e.children.empty() && e.text.isEmpty()) {
        out += QLatin1String("/>");
        out += lineEnd;
        return;
    }
    out += QLatin1Char('>');
    // Once an element holds text, all of its descendants are written compact, so no line break is
    // added anywhere below it.
    const bool compactInside = compact || !e.text.isEmpty();
    escapeInto(out, e.text);
    if (!e.children.empty()) {
        if (!compactInside)
            out += QLatin1String("\r\n");
        for (const Fr3Element& c : e.children)
            writeElement(out, c, compactInside);
    }
    out += QLatin1String("</") + e.tag + QLatin1Char('>');
    out += lineEnd;
}

} // namespace

QByteArray Fr3Writer::toBytes(const LabelTemplate& report) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    writeElement(out, report.root);
    return out.toUtf8();
}

bool Fr3Writer::writeFile(const LabelTemplate& report, const QString& path, QString* error) {
    // An empty message from replaceFile is taken as success.
    const QString failure = replaceFile(path, toBytes(report));
    if (error)
        *error = failure;
    return failure.isEmpty();
}
