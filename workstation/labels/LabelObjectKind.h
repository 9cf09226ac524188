#pragma once

#include <QString>

// The objects of a label page the workstation draws; everything else is Unsupported: kept in the file,
// skipped when printing.
enum class LabelObjectKind {
    Memo,        // TfrxMemoView
    BarCode,     // TfrxBarCodeView
    Picture,     // TfrxPictureView
    Line,        // TfrxLineView
    Shape,       // TfrxShapeView
    Unsupported, // any other view (rich text, charts, sub-reports...)
};

namespace LabelObjectKinds {
LabelObjectKind fromTag(const QString& tag);
// The tag written for a new object of this kind; empty for Unsupported.
QString tag(LabelObjectKind kind);
// The prefix of generated names: "Memo", "BarCode", "Picture", "Line", "Shape".
QString namePrefix(LabelObjectKind kind);
} // namespace LabelObjectKinds
