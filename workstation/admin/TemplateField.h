#pragma once

#include "widgets/TypedTextFilter.h"

class QComboBox;

// The barcode template field of the goods card and the container type editor: an editable drop-down of
// ready templates with the template key filter, limited by the barcode type.
namespace TemplateField {

// Typed and pasted text passes the filter of kind; the drop-down entries are taken whole; twelve
// characters always show (keepTwelveInSight).
void setUp(QComboBox* field, TypedTextFilter::Kind kind);
// Makes the field wide enough for twelve characters of its font; again after its font changed.
void keepTwelveInSight(QComboBox* field);
// Type 0 (EAN 13) takes at most 12 characters and cuts a longer text; any other type at most 50.
void applyKind(QComboBox* field, int typeIndex);
// An EAN 13 template of the wrong length: the field turns light red for as long as its dialog is open,
// the operator is told, and the field takes the focus.
void refuse(QComboBox* field);

} // namespace TemplateField
