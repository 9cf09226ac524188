/*
 * Draws a template into an image with the same LabelRenderer that printing uses, and separately
 * runs only the checks that printing makes.
 */
#include "LabelPreviewImage.h"

#include "labels/LabelRenderer.h"
#include "labels/LabelTemplate.h"

#include <QPainter>

#include <cmath>

namespace {

// Without values every variable shows its own name.
LabelExpression::Lookup orNames(const LabelExpression::Lookup& value) {
    if (value)
        return value;
    return [](const QString& name) {
        return name;
    };
}

} // namespace

QImage LabelPreviewImage::render(const LabelTemplate& report, const LabelExpression::Lookup& value,
                                 double dpi, QString* error) {
    const QSizeF paperMm = report.pageLayout().paperSizeMm();
    // Paper millimetres to dots: 58 mm at 203 dpi is 463.5 dots, rounded to 464; a zero-sized page
    // still gives a 1 × 1 image.
    QImage image((paperMm * dpi / 25.4).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    // The image's stored resolution in dots per metre: 203 dpi gives 7992.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);

    const LabelRenderer renderer(report);
    QString problem = renderer.error();
    // A template error or a failed fill leaves the page white; a layout problem is reported while
    // the page is still drawn.
    if (problem.isEmpty()) {
        if (const std::optional<LabelRenderer::Filled> filled = renderer.fill(orNames(value), &problem)) {
            problem = renderer.checkLayout(*filled, dpi);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.draw(painter, *filled);
        }
    }
    if (error)
        *error = problem;
    return image;
}

QString LabelPreviewImage::printRefusal(const LabelTemplate& report, const LabelExpression::Lookup& value,
                                        double dpi) {
    const LabelRenderer renderer(report);
    if (!renderer.error().isEmpty())
        return renderer.error();
    QString problem;
    // The same steps as render() without painting, so both report the same problem for the same
    // values.
    if (const std::optional<LabelRenderer::Filled> filled = renderer.fill(orNames(value), &problem))
        return renderer.checkLayout(*filled, dpi);
    return problem;
}
