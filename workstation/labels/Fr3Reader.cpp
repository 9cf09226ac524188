#include "Fr3Reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Labels nest a handful of levels; a file nesting deeper than this is damaged or hostile, and reading it
// would only exhaust the stack.
constexpr int MaxDepth = 64;

bool onlyXmlBlanks(const QString& text) {
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n'))
            return false;
    }
    return true;
}

// Reads the element the reader stands on (its start tag just read) with everything inside it.
Fr3Element readElement(QXmlStreamReader& xml, int depth = 1) {
    Fr3Element e(xml.name().toString());
    const QXmlStreamAttributes attrs = xml.attributes();
    e.attributes.reserve(attrs.size());
    for (const QXmlStreamAttribute& a : attrs)
        e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    // All character data, blanks between child elements included: an element that holds text keeps
    // every character of it, so writing it out gives back what was read. Only blanks laying out the
    // children of an element without text are no text.
    bool open = true;
    while (open && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth >= MaxDepth) {
                xml.raiseError(QStringLiteral("nesting too deep"));
                open = false;
                break;
            }
            e.children.push_back(readElement(xml, depth + 1));
            break;
        case QXmlStreamReader::Characters:
            e.text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            open = false;
            break;
        default:
            break;
        }
    }
    if (onlyXmlBlanks(e.text))
        e.text.clear();
    return e;
}

QString declaredEncoding(const QByteArray& bytes) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)"));
    const auto match = declaration.match(QString::fromLatin1(bytes.left(200)));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString Fr3Reader::decode(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QString declared = declaredEncoding(body);
    if (!declared.isEmpty() && declared.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder named(declared.toLatin1().constData());
        if (named.isValid())
            return named.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1251");
    return ansi.decode(body);
}

std::optional<LabelTemplate> Fr3Reader::readFile(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return read(*bytes, error);
}

std::optional<QByteArray> Fr3Reader::readBytes(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) {
        setError(error, QStringLiteral("файл не найден"));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("файл не читается: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<LabelTemplate> Fr3Reader::read(const QByteArray& bytes, QString* error) {
    // XML has no place for a NUL byte; a file holding one is damaged, and what follows it would be lost.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        setError(error, QStringLiteral("в файле нулевой байт (смещение %1): файл повреждён").arg(nul));
        return std::nullopt;
    }
    // The text is decoded already, so the reader must not apply the declared encoding a second time.
    QString text = decode(bytes);
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    text.remove(declaration);

    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    std::optional<LabelTemplate> report;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (report) { // a second root element: not a well-formed document
            xml.raiseError(QStringLiteral("extra content"));
            break;
        }
        report.emplace();
        report->root = readElement(xml);
    }
    if (xml.hasError()) {
        setError(error, QStringLiteral("не XML или файл обрезан (строка %1)").arg(xml.lineNumber()));
        return std::nullopt;
    }
    if (!report || report->root.tag != QLatin1String("TfrxReport")) {
        setError(error, QStringLiteral("это не шаблон этикетки (нет TfrxReport)"));
        return std::nullopt;
    }
    if (!report->page()) {
        setError(error, QStringLiteral("в шаблоне нет страницы"));
        return std::nullopt;
    }
    // A size that is no number would silently become the format's A4 default.
    for (const char* sideName : {"PaperWidth", "PaperHeight"}) {
        const QString side = QLatin1String(sideName);
        const Fr3Element& page = *report->page();
        if (page.hasAttribute(side) && std::isnan(page.number(side, qQNaN()))) {
            setError(error, QStringLiteral("недопустимый размер страницы: %1=«%2» не число")
                                .arg(side, page.attribute(side)));
            return std::nullopt;
        }
    }
    const LabelPage paper = report->pageLayout();
    if (!paper.hasUsableSize()) {
        setError(error, QStringLiteral("недопустимый размер страницы %1×%2 мм")
                            .arg(paper.paperWidthMm)
                            .arg(paper.paperHeightMm));
        return std::nullopt;
    }
    return report;
}
