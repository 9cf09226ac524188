#pragma once

#include <QWidget>

// A millimetre ruler beside the page: a tick each millimetre, longer ones at 5 and numbers at 10.
class LabelRuler : public QWidget {
    Q_OBJECT

public:
    static constexpr int Thickness = 20;

    explicit LabelRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Where the paper's zero lies in the ruler's own pixels, and screen pixels per millimetre.
    void setScale(double originPx, double pixelsPerMm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation;
    double origin = 0;
    double perMm = 1;
};
