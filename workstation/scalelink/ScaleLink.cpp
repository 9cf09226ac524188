#include "ScaleLink.h"

#include "AutoTrigger.h"
#include "PolledProtocol.h"
#include "ScalePortOpening.h"
#include "ScaleReadingRules.h"
#include "ScaleTypes.h"
#include "station/ScaleState.h"
#include "station/WorkstationConfig.h"

#include <QFileInfo>

namespace {

// Bytes kept while nobody reads them (between CAS LP exchanges); a scale chattering on its own must not
// grow the buffer without end.
constexpr int kInputLimit = 4096;

} // namespace

using ScalePortOpening::deviceOf;

ScaleLink::ScaleLink(ScaleState& state, const WorkstationConfig& config, QObject* parent)
    : QObject(parent)
    , state(state)
    , config(config) {
    // Coarse timers may fire 5 % late, which on a 500 ms poll is a late weight the operator sees.
    TimerSend.setTimerType(Qt::PreciseTimer);
    TimerRead.setTimerType(Qt::PreciseTimer);
    TimerRead.setInterval(200);
    reconnectTimer.setInterval(ReconnectIntervalMs);
    connect(&TimerSend, &QTimer::timeout, this, &ScaleLink::TimerSendTimer);
    connect(&TimerRead, &QTimer::timeout, this, &ScaleLink::TimerReadTimer);
    connect(&reconnectTimer, &QTimer::timeout, this, &ScaleLink::tryReconnect);
    connect(&port, &QSerialPort::readyRead, this, &ScaleLink::portReadyRead);
    connect(&port, &QSerialPort::errorOccurred, this, &ScaleLink::ComPortScalesError);
    connect(&port, &QSerialPort::bytesWritten, this, [this] { writeProgress.start(); });
}

ScaleLink::~ScaleLink() {
    // No closing effects from here: the window that reads them is going too.
    closing = true;
    TimerSend.stop();
    TimerRead.stop();
    reconnectTimer.stop();
    if (casLp)
        casLp->abort();
}

bool ScaleLink::isOpen() const {
    return port.isOpen();
}

bool ScaleLink::open(const QString& portName, int type) {
    close();
    scaleType = type;
    port.setPortName(portName);
    if (portName.isEmpty())
        return false;
    QString reason;
    const ScalePortOpening::Failure failure = openPort(&reason);
    if (failure != ScalePortOpening::Failure::None) {
        // A scale plugged in after the start, or a port another program still holds, is waited for as a
        // lost one is.
        if (config.AutoReconnect)
            reconnectTimer.start();
        reportFailure(failure, reason);
        return false;
    }
    ComPortScalesAfterOpen();
    return true;
}

void ScaleLink::reportFailure(ScalePortOpening::Failure failure, const QString& reason) {
    lastFailure = failure;
    emit openFailed(port.portName(), ScalePortOpening::statusText(port.portName(), failure, reason,
                                                                  reconnectTimer.isActive()));
}

ScalePortOpening::Failure ScaleLink::openPort(QString* reason) {
    const ScaleLine line = scaleLine(scaleType);
    port.setBaudRate(line.baudRate);
    port.setParity(line.evenParity ? QSerialPort::EvenParity : QSerialPort::NoParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    bool opened = port.open(QIODevice::ReadWrite);
    // Settings the line refuses as invalid: a port a killed program left in its own state. Nobody holds
    // the port then (the library got its lock and the device), so it is reset and opened once more; a
    // port in another program's hands is never touched.
    if (!opened && port.error() == QSerialPort::UnsupportedOperationError &&
        ScalePortOpening::resetLineSettings(deviceOf(port.portName()))) {
        port.clearError();
        opened = port.open(QIODevice::ReadWrite);
    }
    if (!opened) {
        *reason = port.errorString();
        const ScalePortOpening::Failure failure =
            ScalePortOpening::classify(port.error(), deviceOf(port.portName()));
        port.clearError();
        return failure;
    }
    // Lines a pseudo-terminal or a bare adapter does not have are no reason to give up the port.
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    port.clearError();
    input.clear();
    state.CountError = 0;
    if (isCasLpType(scaleType)) {
        state.InProcCasLP = false;
        ScaleWire& wire = *this;
        casLp = std::make_unique<CasLpExchange>(scaleType == ScaleTypeCasLp16 ? CasLpExchange::V16
                                                                              : CasLpExchange::V15,
                                                wire, config.ScalesPosPoint);
        connect(casLp.get(), &CasLpExchange::finished, this, &ScaleLink::casLpFinished);
    } else {
        casLp.reset();
    }
    polled = makePolledProtocol(scaleType);
    writeProgress.start();
    lastFailure = ScalePortOpening::Failure::None;
    return ScalePortOpening::Failure::None;
}

void ScaleLink::close() {
    reconnectTimer.stop();
    lastFailure = ScalePortOpening::Failure::None;
    closePort();
}

void ScaleLink::closePort() {
    if (port.isOpen()) {
        ComPortScalesBeforeClose();
        port.close();
    }
    if (casLp)
        casLp->abort();
    state.InProcCasLP = false;
    input.clear();
    runDeferred();
}

void ScaleLink::ComPortScalesAfterOpen() {
    setDisplay(QStringLiteral("вкл."));
    TimerSend.setInterval(scaleLine(scaleType).sendIntervalMs);
    TimerSend.start();
    TimerRead.start();
}

void ScaleLink::ComPortScalesBeforeClose() {
    TimerSend.stop();
    TimerRead.stop();
    state.VesNow = 0;
    state.PriceCodeNow = 0;
    state.VesIsNull = false;
    if (closing)
        return;
    setDisplay(QStringLiteral("откл."));
    UpdateAvtomatVes();
}

void ScaleLink::ComPortScalesError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::ResourceError: // device gone, I/O error, hang-up
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        // Closed from the event loop: the port is in the middle of its own notification here.
        QMetaObject::invokeMethod(this, &ScaleLink::lose, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void ScaleLink::lose() {
    if (!port.isOpen())
        return;
    closePort();
    if (config.AutoReconnect && !closing)
        reconnectTimer.start();
}

void ScaleLink::tryReconnect() {
    if (port.isOpen() || port.portName().isEmpty() || !config.AutoReconnect) {
        reconnectTimer.stop();
        return;
    }
    QString reason;
    // Not opened while the device is missing: a half-made device node must not be grabbed.
    const ScalePortOpening::Failure failure =
        QFileInfo::exists(deviceOf(port.portName())) ? openPort(&reason) : ScalePortOpening::Failure::Missing;
    if (failure != ScalePortOpening::Failure::None) {
        // The next tick tries again; the status line changes only when the reason does.
        if (failure != lastFailure)
            reportFailure(failure, reason);
        return;
    }
    reconnectTimer.stop();
    ComPortScalesAfterOpen();
    emit reconnected(port.portName());
}

void ScaleLink::TimerSendTimer() {
    if (!port.isOpen()) {
        setDisplay(QStringLiteral("откл."));
        return;
    }
    if (casLp) {
        if (state.InProcCasLP)
            return;
        state.InProcCasLP = true;
        casLp->start();
        return;
    }
    // A request starts from an empty input: what is left belongs to an answer already judged.
    input.clear();
    port.clear(QSerialPort::Input);
    // A write the port has not been able to pass on for longer than its time allows has sent nothing.
    const qint64 queued = port.bytesToWrite();
    const bool stalled = queued > 0 && writeProgress.elapsed() > 1000 + 100 * queued;
    const bool wrote = !stalled && polled && polled->send(*this, state);
    if (!wrote)
        lose();
}

void ScaleLink::portReadyRead() {
    input += port.readAll();
    if (input.size() > kInputLimit)
        input.remove(0, input.size() - kInputLimit);
    if (casLp) {
        casLp->bytesArrived();
        return;
    }
    if (!polled)
        return;
    // A whole reply is taken as soon as it is there rather than at the next read tick.
    const ScaleReading reading = polled->read(input, config.ScalesPosPoint);
    if (reading.kind == ScaleReading::Incomplete)
        return;
    input.remove(0, reading.consumed);
    applyPolled(reading);
}

void ScaleLink::TimerReadTimer() {
    if (!port.isOpen() || !polled)
        return;
    input += port.readAll();
    ScaleReading reading = polled->read(input, config.ScalesPosPoint);
    if (reading.kind == ScaleReading::Incomplete) {
        // Nothing whole yet: the failure the short read is. A part that is still arriving stays.
        reading.kind = polled->shortReply();
    } else {
        input.remove(0, reading.consumed);
    }
    applyPolled(reading);
}

void ScaleLink::applyPolled(const ScaleReading& reading) {
    applyEffect(ScaleReadingRules::polledReading(state, reading));
}

void ScaleLink::casLpFinished(CasLpExchange::Outcome outcome, const ScaleReading& reading) {
    state.InProcCasLP = false;
    switch (outcome) {
    case CasLpExchange::HandshakeFailed:
        applyEffect(ScaleReadingRules::failure(state, ScaleReadingRules::CasLpHandshakeLimit));
        break;
    case CasLpExchange::DataShort:
        applyEffect(ScaleReadingRules::failure(state, ScaleReadingRules::FailureLimit));
        break;
    case CasLpExchange::Reading:
        applyEffect(ScaleReadingRules::casLpReading(state, reading, {config.VesDelta, config.VesMin},
                                                    scaleType == ScaleTypeCasLp16));
        break;
    }
    runDeferred();
}

void ScaleLink::applyEffect(const ReadingEffect& effect) {
    if (effect.display)
        setDisplay(*effect.display);
    if (effect.callTrigger)
        UpdateAvtomatVes();
    emit readingApplied();
}

void ScaleLink::UpdateAvtomatVes() {
    ::UpdateAvtomatVes(state, config.AutoCount, pageProvider ? pageProvider() : nullptr);
}

void ScaleLink::runWhenIdle(std::function<void()> action) {
    if (state.InProcCasLP)
        deferred.push_back(std::move(action));
    else
        action();
}

void ScaleLink::runDeferred() {
    // An action may start another exchange or close the port; what it defers waits for that one.
    while (!deferred.empty() && !state.InProcCasLP) {
        auto action = std::move(deferred.front());
        deferred.erase(deferred.begin());
        action();
    }
}

void ScaleLink::setDisplay(const QString& text) {
    if (text == displayText)
        return;
    displayText = text;
    emit displayChanged(text);
}

QByteArray ScaleLink::read(int maxSize) {
    if (port.isOpen())
        input += port.readAll();
    const QByteArray taken = input.left(maxSize);
    input.remove(0, taken.size());
    return taken;
}

bool ScaleLink::write(const QByteArray& bytes) {
    if (!port.isOpen())
        return false;
    if (port.bytesToWrite() == 0)
        writeProgress.start();
    return port.write(bytes) > 0;
}
