#pragma once

#include "ScaleReading.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class ScaleWire;

// One CAS LP weighing, v1.6 or v1.5: request, handshake, command, data. Driven by the arrival of bytes
// and a short timer, never by a loop that waits, so the window stays live while it runs. Each read is
// one attempt; an attempt that finds nothing waits about 2 ms (or until bytes arrive) before the next.
class CasLpExchange : public QObject {
    Q_OBJECT

public:
    enum Version { V16, V15 };
    enum Outcome {
        HandshakeFailed, // counts against the handshake limit
        DataShort,       // counts against the ordinary failure limit
        Reading,         // `reading` holds the decoded data
    };

    // `scalesPosPoint` is the live setting: a change on the settings page applies to the next exchange.
    CasLpExchange(Version version, ScaleWire& wire, const int& scalesPosPoint, QObject* parent = nullptr);
    // A temporary would be gone before the exchange reads it.
    CasLpExchange(Version, ScaleWire&, const int&&, QObject* = nullptr) = delete;

    // Writes the request and starts; the outcome comes through `finished` from a later event.
    void start();
    bool running() const { return phase != Phase::Idle; }
    // New bytes on the port.
    void bytesArrived();
    // The port went: the exchange ends without an outcome.
    void abort();

    // Attempt budgets.
    int handshakeAttempts() const { return version == V16 ? 81 : 121; }
    static constexpr int CommandAttempts = 21; // v1.6 waits this long for AAh
    int dataAttempts() const { return version == V16 ? 51 : 121; }
    int dataSize() const { return version == V16 ? 15 : 12; }
    static constexpr int AttemptPauseMs = 2;

    // Opens a v1.5 exchange.
    static constexpr char V15Request = char(0xA5);

signals:
    void finished(CasLpExchange::Outcome outcome, const ScaleReading& reading);

private:
    enum class Phase { Idle, Handshake, Command, Data };

    void step();
    bool stepHandshake();
    bool stepCommand();
    bool stepData();
    void enterData();
    void finish(Outcome outcome, const ScaleReading& reading = {});

    Version version;
    ScaleWire& wire;
    const int& scalesPosPoint;
    Phase phase = Phase::Idle;
    int attempts = 0;
    bool sawFirst = false;
    QByteArray data;
    QTimer pause;
};
