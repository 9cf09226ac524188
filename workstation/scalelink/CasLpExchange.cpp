/*
 * Runs one reading exchange with a scale in one of two protocol versions, as a timer-driven state
 * machine. A V16 exchange goes through handshake, command and data phases; a V15 exchange goes
 * straight from the handshake to data. Each step reads the wire without blocking and, when nothing
 * came, pauses AttemptPauseMs before the next attempt; bytesArrived cuts that pause short. finish
 * emits finished with the outcome and a decoded reading, while abort stops without any signal.
 */
#include "CasLpExchange.h"

#include "ScaleReplies.h"
#include "ScaleWire.h"

#include "BinaryFrames.h"

namespace {
constexpr char kHandshakeDone16 = char(0x80);
constexpr char kDataFollows16 = char(0xAA);
constexpr char kHandshakeDone15 = 'w';
constexpr char kAcknowledge15 = char(0x06);
} // namespace

CasLpExchange::CasLpExchange(Version version, ScaleWire& wire, const int& scalesPosPoint, QObject* parent)
    : QObject(parent)
    , version(version)
    , wire(wire)
    , scalesPosPoint(scalesPosPoint) {
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    pause.setInterval(AttemptPauseMs);
    connect(&pause, &QTimer::timeout, this, &CasLpExchange::step);
}

// A start while an exchange is running is ignored; otherwise every counter and the data buffer are
// reset before the request byte goes out.
void CasLpExchange::start() {
    if (running())
        return;
    phase = Phase::Handshake;
    attempts = 0;
    sawFirst = false;
    data.clear();
    const char request = version == V16 ? char(binaryframes::kCasLp16First) : V15Request;
    wire.write(QByteArray(1, request));
    // The first look comes from the event loop, so whoever started the exchange returns first.
    pause.start(0);
}

// Steps early only while a pause is pending, so step is never entered again from inside itself.
void CasLpExchange::bytesArrived() {
    if (running() && pause.isActive()) {
        pause.stop();
        step();
    }
}

void CasLpExchange::abort() {
    pause.stop();
    phase = Phase::Idle;
}

// Keeps stepping through the phases until one asks to wait or the exchange ends. A closed wire
// aborts the exchange without emitting finished.
void CasLpExchange::step() {
    if (!running())
        return;
    if (!wire.isOpen()) {
        abort();
        return;
    }
    bool waiting = false;
    while (running() && !waiting) {
        switch (phase) {
        case Phase::Handshake:
            waiting = stepHandshake();
            break;
        case Phase::Command:
            waiting = stepCommand();
            break;
        case Phase::Data:
            waiting = stepData();
            break;
        case Phase::Idle:
            break;
        }
    }
    if (waiting)
        pause.start(AttemptPauseMs);
}

// Each step returns true when it found nothing and the exchange should pause before the next attempt.
bool CasLpExchange::stepHandshake() {
    // Every byte read counts as an attempt, empty reads included, so stray bytes also use up the
    // handshake's budget.
    if (attempts >= handshakeAttempts()) {
        // What is left of a late answer is read away, so it does not open the next exchange.
        wire.read(version == V16 ? 1 : 19);
        finish(HandshakeFailed);
        return false;
    }
    ++attempts;
    const QByteArray byte = wire.read(1);
    if (byte.isEmpty())
        return true;
    // In V15 any byte other than the done byte is dropped, and the next read follows at once
    // without a pause.
    if (version == V15) {
        if (byte[0] == kHandshakeDone15) {
            wire.write(QByteArray(1, kAcknowledge15));
            enterData();
        }
        return false;
    }
    // V16 first needs its own request byte echoed back; only the byte after that is checked for
    // the done byte.
    if (!sawFirst) {
        sawFirst = byte[0] == char(binaryframes::kCasLp16First);
        return false;
    }
    if (byte[0] != kHandshakeDone16) {
        wire.read(1);
        finish(HandshakeFailed);
        return false;
    }
    wire.write(QByteArray(1, char(binaryframes::kCasLp16Second)));
    phase = Phase::Command;
    attempts = 0;
    return false;
}

// The AAh byte is awaited only CommandAttempts times; after that the data are read anyway.
bool CasLpExchange::stepCommand() {
    // The data are read whether or not AAh came.
    if (attempts >= CommandAttempts) {
        enterData();
        return false;
    }
    ++attempts;
    const QByteArray byte = wire.read(1);
    if (byte.isEmpty())
        return true;
    if (byte[0] == kDataFollows16)
        enterData();
    return false;
}

void CasLpExchange::enterData() {
    phase = Phase::Data;
    attempts = 0;
    data.clear();
}

// Data build up across attempts, and each read asks only for what is missing. For example, with a
// size of 10 and 6 bytes held, 4 are asked for. Running out of attempts gives DataShort.
bool CasLpExchange::stepData() {
    if (data.size() >= dataSize() || attempts >= dataAttempts()) {
        if (data.size() < dataSize()) {
            finish(DataShort);
        } else {
            finish(Reading, version == V16 ? scalereplies::decodeCasLp16Data(data, scalesPosPoint)
                                           : scalereplies::decodeCasLp15Data(data, scalesPosPoint));
        }
        return false;
    }
    ++attempts;
    data += wire.read(dataSize() - int(data.size()));
    return data.size() < dataSize();
}

// The pause is stopped and the phase set to Idle before emitting, so a slot connected to finished
// may call start again.
void CasLpExchange::finish(Outcome outcome, const ScaleReading& reading) {
    pause.stop();
    phase = Phase::Idle;
    emit finished(outcome, reading);
}
