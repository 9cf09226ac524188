#pragma once

#include "LabelPrintSettings.h"

#include <QString>

#include <memory>

class LabelOutput;

namespace LabelOutputs {

// Where labels go with these settings: the PDF folder when one is set, else the printer in its own
// language, else the CUPS printer named (or the default one). With no CUPS printer at all the labels go
// as PDFs into `fallbackFolder` and `fallbackNote` says so; an empty `fallbackFolder` keeps the CUPS
// output, whose delivery then tells that no printer took the label.
std::unique_ptr<LabelOutput> fromSettings(const LabelPrintSettings& settings, const QString& fallbackFolder,
                                          QString* fallbackNote);

} // namespace LabelOutputs
