#pragma once

#include "labels/LabelPage.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

// The label's paper: a preset size or a custom one, the margins and the orientation.
class LabelPageDialog : public QDialog {
    Q_OBJECT

public:
    struct Preset {
        double widthMm;
        double heightMm;
    };
    // The label sizes thermal printers usually take.
    static const QList<Preset>& presets();

    explicit LabelPageDialog(const LabelPage& page, QWidget* parent = nullptr);
    LabelPage page() const;

    QComboBox* presetBox() const { return preset; }
    QDoubleSpinBox* widthBox() const { return width; }
    QDoubleSpinBox* heightBox() const { return height; }
    QComboBox* orientationBox() const { return orientation; }

private:
    void showPreset();

    QComboBox* preset = nullptr;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
    QDoubleSpinBox* margins[4] = {}; // left, top, right, bottom
    QComboBox* orientation = nullptr;
};
