// Printing labels and opening the label designer.
#include "TFMain.h"

#include "labels/LabelDesignerSource.h"

void TFMain::PrintEtiketka(const QString&, int) {}

void TFMain::PrintSummEtiketka(const QString&, int) {}

void TFMain::RunLabelDesigner(const QString&, const LabelDesignerSource&) {}
