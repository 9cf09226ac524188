#pragma once

#include <QSerialPort>
#include <QString>

// What the scale link needs around opening its port: why an open failed, said in the operator's words,
// and a way back from line settings a killed program left behind.
namespace ScalePortOpening {

enum class Failure {
    None,
    Missing,  // no such device (yet): a scale plugged in after the start
    Busy,     // another program holds the port
    NoAccess, // the operator may not use serial ports
    Other,
};

// The device file behind a port name: a path is itself, a bare name lives in /dev.
QString deviceOf(const QString& portName);

// Classifies a failed open from the serial library's error and the device file.
Failure classify(QSerialPort::SerialPortError error, const QString& device);

// One status line: which port, why, and whether the link keeps trying (`waiting`).
QString statusText(const QString& portName, Failure failure, const QString& systemReason, bool waiting);

// Puts the line into the state a freshly made terminal has (canonical input, no parity, 8 bits,
// 9600 baud). A pseudo-terminal cannot carry parity; the C library reports a settings call that asks for
// parity on one as invalid when the call changes nothing else, which is the case when a killed program
// left the line raw at the same speed. From this known state the serial library's own settings apply.
// False when the device cannot be opened or set.
bool resetLineSettings(const QString& device);

} // namespace ScalePortOpening
