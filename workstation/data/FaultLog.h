#pragma once

#include <QString>

// The error log in the data folder, "errors.log": what an administrator needs behind a line the
// operator was shown (the engine's own text, the statement, the system's reason). Writing never throws
// and never asks anyone: a log that cannot be written is left out. Safe from any thread.
namespace FaultLog {

// The folder the log lives in; empty (the default) writes nothing.
void setFolder(const QString& folder);
QString path();
// One entry: the time, the operator's line and the details.
void write(const QString& shown, const QString& details);

// The log is started again once it passes this size; the earlier one is kept as errors.log.1.
constexpr qint64 MaxBytes = 1024 * 1024;

} // namespace FaultLog
