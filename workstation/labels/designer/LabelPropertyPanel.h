#pragma once

#include "labels/Fr3Element.h"

#include <QWidget>

class LabelDesignerDocument;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The properties of the selected object: its place and size in millimetres and what its kind offers
// (text and font, frame and colours, barcode, picture, shape). Every edit is one undo step; typing
// into one field folds into a single step.
class LabelPropertyPanel : public QWidget {
    Q_OBJECT

public:
    explicit LabelPropertyPanel(LabelDesignerDocument& document, QWidget* parent = nullptr);

    // The barcode types offered, as (caption, BarType).
    static const QList<std::pair<QString, QString>>& barcodeTypes();
    // Asks for a PNG or JPEG file and gives its Picture.PropData; empty when cancelled or unreadable
    // (then said).
    static QString choosePicture(QWidget* parent);

private:
    void refresh();
    void set(const QList<Fr3Element::Attribute>& attributes);
    void setGeometry();
    void setFontStyle();
    void setFrameSides();
    void chooseColor(const QString& attribute);
    void loadPicture();
    const Fr3Element* selectedElement() const;
    QString selectedName() const;

    LabelDesignerDocument& document;
    bool refreshing = false;

    QFormLayout* form = nullptr;
    QLabel* name = nullptr;
    QDoubleSpinBox* left = nullptr;
    QDoubleSpinBox* top = nullptr;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
    QPlainTextEdit* text = nullptr;
    QFontComboBox* fontFamily = nullptr;
    QDoubleSpinBox* fontSize = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    QCheckBox* underline = nullptr;
    QComboBox* hAlign = nullptr;
    QComboBox* vAlign = nullptr;
    QCheckBox* wordWrap = nullptr;
    QComboBox* rotation = nullptr;
    QCheckBox* frameLeft = nullptr;
    QCheckBox* frameRight = nullptr;
    QCheckBox* frameTop = nullptr;
    QCheckBox* frameBottom = nullptr;
    QDoubleSpinBox* frameWidth = nullptr;
    QPushButton* frameColor = nullptr;
    QPushButton* fontColor = nullptr;
    QPushButton* fillColor = nullptr;
    QCheckBox* noFill = nullptr;
    QComboBox* barType = nullptr;
    QCheckBox* showText = nullptr;
    QCheckBox* calcCheckSum = nullptr;
    QDoubleSpinBox* moduleZoom = nullptr;
    QCheckBox* keepAspect = nullptr;
    QCheckBox* stretched = nullptr;
    QPushButton* picture = nullptr;
    QComboBox* shape = nullptr;
    QCheckBox* diagonal = nullptr;
    QList<QWidget*> fontRows;
    QList<QWidget*> textRows;
};
