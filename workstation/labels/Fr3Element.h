#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// One element of a label template as it stands in the file: its tag, its attributes in file order and
// its child elements. Everything the workstation does not understand lives on in this form, so saving a
// template never loses or reorders anything; the typed views (LabelTemplate, LabelPage, the renderer)
// read and write through it.
class Fr3Element {
public:
    using Attribute = std::pair<QString, QString>;

    Fr3Element() = default;
    explicit Fr3Element(QString tag)
        : tag(std::move(tag)) {}

    QString tag;
    QList<Attribute> attributes;      // in file order
    std::vector<Fr3Element> children; // in file order
    QString text; // all its character data, or empty when that is only blanks (rare in templates)

    bool hasAttribute(const QString& name) const;
    // The attribute's text, or `fallback` when the element has no such attribute.
    QString attribute(const QString& name, const QString& fallback = {}) const;
    // Changes the value in place (keeping its position) or appends a new attribute.
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    // Typed reads. Numbers accept "." and "," as decimal separator (files saved on a Russian system);
    // anything unreadable gives the fallback.
    double number(const QString& name, double fallback = 0) const;
    int integer(const QString& name, int fallback = 0) const;
    bool flag(const QString& name, bool fallback) const; // "True"/"False", also "1"/"0", "-1"
    // A colour written as a TColor integer (0x00BBGGRR); clNone and unreadable values give `fallback`.
    QColor color(const QString& name, const QColor& fallback) const;

    // Typed writes in the file's own forms: "." decimals without trailing zeros, True/False, TColor.
    void setNumber(const QString& name, double value);
    void setFlag(const QString& name, bool value);
    void setColor(const QString& name, const QColor& value); // an invalid colour writes clNone

    // The first child with this tag, or null.
    Fr3Element* child(const QString& childTag);
    const Fr3Element* child(const QString& childTag) const;

    friend bool operator==(const Fr3Element&, const Fr3Element&) = default;
};

// TColor helpers shared by the typed reads above and by the renderer.
namespace Fr3Color {
constexpr qint64 None = 0x1FFFFFFF; // clNone
QColor fromTColor(qint64 value, const QColor& fallback);
qint64 toTColor(const QColor& color);
} // namespace Fr3Color
