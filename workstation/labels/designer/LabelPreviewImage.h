#pragma once

#include "labels/LabelExpression.h"

#include <QImage>

class LabelTemplate;

// A label drawn into an image at `dpi` by the renderer that prints it, with these values. When a value
// cannot be drawn (a barcode that cannot hold its text) the page stays blank and `error` says why.
namespace LabelPreviewImage {
QImage render(const LabelTemplate& report, const LabelExpression::Lookup& value, double dpi, QString* error);
} // namespace LabelPreviewImage
