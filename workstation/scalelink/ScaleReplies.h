#pragma once

#include "ScaleReading.h"

#include <QByteArray>

// Pure decoding of the replies of the five polled types and of the CAS LP data frames: the bytes
// received so far in, a reading out. Nothing here waits or touches a port.
namespace scalereplies {

// Raw integer scaling: grams per raw unit for 0 decimals 1000, 1 → 100, 2 → 10, otherwise 1 (so -1,
// "as the scale says", takes the raw value as grams for the types that do not say).
int rawToGramsFactor(int decimals);

// The requests written on the send tick.
QByteArray bta60Request();
// Writes a code into the BTA-60 price field: 00 00 02 and six digits, units first.
QByteArray bta60PriceWrite(int code);
QByteArray bhRequest();
QByteArray a12eRequest();
QByteArray tbeRequest();
QByteArray r320Request();

// `scalesPosPoint` is the setting: 0..3 decimals, or -1 for what the scale says.
ScaleReading readBta60(const QByteArray& received, int scalesPosPoint);
ScaleReading readBhCi(const QByteArray& received, int scalesPosPoint);
ScaleReading readA12e(const QByteArray& received);
ScaleReading readTbe(const QByteArray& received);
ScaleReading readR320(const QByteArray& received);

// CAS LP data after the handshake: 15 bytes from the status byte on (v1.6), 12 bytes (v1.5).
ScaleReading decodeCasLp16Data(const QByteArray& data, int scalesPosPoint);
ScaleReading decodeCasLp15Data(const QByteArray& data, int scalesPosPoint);

} // namespace scalereplies
