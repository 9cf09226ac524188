/*
 * Builds a form for a label's paper size, orientation and margins from a LabelPage and reads the
 * edited values back through page(). The preset box is kept in step with the two sides. Choosing a
 * preset fills both sides in the current orientation, and any change to a side re-runs showPreset,
 * which finds the matching preset or falls back to the custom entry at index 0. Switching
 * orientation swaps width and height.
 */
#include "LabelPageDialog.h"

#include "labels/LabelUnits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <cmath>

namespace {

// One decimal place; the lower limit is 1 mm for the sides and 0 for margins, the upper one the
// paper maximum.
QDoubleSpinBox* millimetres(double min, double value) {
    auto* box = new QDoubleSpinBox;
    box->setRange(min, LabelUnits::MaxPaperMm);
    box->setDecimals(1);
    box->setSuffix(QObject::tr(" мм"));
    box->setValue(value);
    return box;
}

} // namespace

const QList<LabelPageDialog::Preset>& LabelPageDialog::presets() {
    static const QList<Preset> sizes = {{58, 40}, {60, 40}, {58, 60}, {100, 150}};
    return sizes;
}

LabelPageDialog::LabelPageDialog(const LabelPage& page, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("LabelPageDialog"));
    setWindowTitle(tr("Параметры страницы"));
    auto* form = new QFormLayout(this);
    preset = new QComboBox;
    // Index 0 is the custom size, so combo index i + 1 shows presets()[i].
    preset->addItem(tr("Свой размер"));
    for (const Preset& p : presets())
        preset->addItem(tr("%1 × %2 мм").arg(p.widthMm).arg(p.heightMm));
    width = millimetres(1, page.paperWidthMm);
    height = millimetres(1, page.paperHeightMm);
    const double values[4] = {page.leftMarginMm, page.topMarginMm, page.rightMarginMm, page.bottomMarginMm};
    for (int i = 0; i < 4; ++i)
        margins[i] = millimetres(0, values[i]);
    orientation = new QComboBox;
    orientation->addItems({tr("Книжная"), tr("Альбомная")});
    orientation->setCurrentIndex(page.landscape ? 1 : 0);

    form->addRow(tr("Размер:"), preset);
    form->addRow(tr("Ширина:"), width);
    form->addRow(tr("Высота:"), height);
    form->addRow(tr("Ориентация:"), orientation);
    form->addRow(tr("Поле слева:"), margins[0]);
    form->addRow(tr("Поле сверху:"), margins[1]);
    form->addRow(tr("Поле справа:"), margins[2]);
    form->addRow(tr("Поле снизу:"), margins[3]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    showPreset();
    // activated fires only on a user's choice, so setCurrentIndex in showPreset does not come back
    // here. Example: 58 × 40 in landscape sets width 40 and height 58.
    connect(preset, &QComboBox::activated, this, [this](int index) {
        // The custom entry leaves the sides as they were typed.
        if (index <= 0)
            return;
        const Preset& p = presets()[index - 1];
        const bool landscape = orientation->currentIndex() == 1;
        width->setValue(landscape ? p.heightMm : p.widthMm);
        height->setValue(landscape ? p.widthMm : p.heightMm);
    });
    // A landscape page holds its sides swapped, as the template stores them.
    connect(orientation, &QComboBox::currentIndexChanged, this, [this] {
        // Setting width first runs showPreset on a half-swapped pair; the second setValue runs it
        // again on the final sizes.
        const double w = width->value();
        width->setValue(height->value());
        height->setValue(w);
    });
    for (QDoubleSpinBox* box : {width, height})
        connect(box, &QDoubleSpinBox::valueChanged, this, &LabelPageDialog::showPreset);
}

void LabelPageDialog::showPreset() {
    // 0, the custom entry, stays when no preset matches.
    int match = 0;
    for (int i = 0; i < presets().size(); ++i) {
        const Preset& p = presets()[i];
        const auto same = [](double a, double b) {
            // The tolerance is below the 0.1 mm step of a one-decimal box, so a shown value that
            // equals a preset counts as a match.
            return std::abs(a - b) < 0.05;
        };
        // A preset matches in either orientation: 40 × 58 selects 58 × 40.
        if ((same(width->value(), p.widthMm) && same(height->value(), p.heightMm)) ||
            (same(width->value(), p.heightMm) && same(height->value(), p.widthMm)))
            match = i + 1;
    }
    preset->setCurrentIndex(match);
}

LabelPage LabelPageDialog::page() const {
    LabelPage p;
    p.paperWidthMm = width->value();
    p.paperHeightMm = height->value();
    p.leftMarginMm = margins[0]->value();
    p.topMarginMm = margins[1]->value();
    p.rightMarginMm = margins[2]->value();
    p.bottomMarginMm = margins[3]->value();
    p.landscape = orientation->currentIndex() == 1;
    return p;
}
