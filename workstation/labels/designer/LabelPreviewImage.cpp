#include "LabelPreviewImage.h"

#include "labels/LabelRenderer.h"
#include "labels/LabelTemplate.h"

#include <QPainter>

#include <cmath>

QImage LabelPreviewImage::render(const LabelTemplate& report, const LabelExpression::Lookup& value,
                                 double dpi, QString* error) {
    const QSizeF paperMm = report.pageLayout().paperSizeMm();
    QImage image((paperMm * dpi / 25.4).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);

    const LabelRenderer renderer(report);
    QString problem = renderer.error();
    if (problem.isEmpty()) {
        if (const std::optional<LabelRenderer::Filled> filled = renderer.fill(value, &problem)) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.draw(painter, *filled);
        }
    }
    if (error)
        *error = problem;
    return image;
}
