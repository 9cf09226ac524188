#pragma once

#include "labels/LabelExpression.h"

#include <QImage>

class LabelTemplate;

// A label drawn into an image at `dpi` by the renderer that prints it, with these values. When a value
// cannot be drawn (a barcode that cannot hold its text) the page stays blank and `error` says why; a
// layout that printing at `dpi` would refuse (a barcode over the edge) is drawn, and `error` says so.
namespace LabelPreviewImage {
QImage render(const LabelTemplate& report, const LabelExpression::Lookup& value, double dpi, QString* error);
// Why printing this template with these values at `dpi` would be refused; empty when it would print.
QString printRefusal(const LabelTemplate& report, const LabelExpression::Lookup& value, double dpi);
} // namespace LabelPreviewImage
