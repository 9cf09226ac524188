#pragma once

#include <QString>

// The barcode template language. A template is a fixed-length pattern: every run of one placeholder
// letter is filled from the right with the digits of one value, any other character is copied as it is.
// The result always keeps the template's length; an EAN-13 template of 12 characters then gets its
// check digit.
namespace BarCodeTemplate {

// Kind text of a template whose 12-character result gets the EAN-13 check digit ("0" in fTypeBC).
inline const QString Ean13Kind = QStringLiteral("0");
// A container type template that stands for the template of the good being closed.
inline const QString CopyKeyword = QStringLiteral("COPY");

// The item form: A = operation id (0 while the row does not exist yet), C = the good's code text,
// P = price in kopecks, S = cost in kopecks, W = net weight in grams.
QString composeItem(const QString& shablon, const QString& kind, const QString& goodCode, double price,
                    double vesForSave, qint64 opId);

// The container form: A = container id, S = container cost in kopecks, W = container net in grams;
// C and P are plain letters here.
QString composeBox(const QString& shablon, const QString& kind, qint64 boxId, double vesForSave, double cost);

// The digits a placeholder letter can carry: the length of its shortest run (every run gets the
// value's last digits), 0 when the template has none.
int placeholderDigits(const QString& shablon, QChar letter);

// The GS1 check character of a 12-character text (weights 1, 3, 1, 3, ... from the left).
QChar ean13CheckDigit(const QString& twelve);

// Rounds to the nearest whole number, an exact half to the even neighbour; values outside 64 bits
// saturate instead of overflowing.
qint64 roundHalfEven(double value);

} // namespace BarCodeTemplate
