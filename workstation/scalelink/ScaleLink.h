#pragma once

#include "CasLpExchange.h"
#include "PolledProtocol.h"
#include "ScalePortOpening.h"
#include "ScaleReading.h"
#include "ScaleWire.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class AutoPackingPage;
struct ReadingEffect;
struct ScaleState;
struct WorkstationConfig;

// The workstation's serial link to its scale: opens the port with the type's line settings, polls it
// on the send and read timers, turns replies into the scale state, keeps the weight display text and
// runs the automatic trigger. Everything happens on the thread that owns it.
class ScaleLink : public QObject, private ScaleWire {
    Q_OBJECT

public:
    ScaleLink(ScaleState& state, const WorkstationConfig& config, QObject* parent = nullptr);
    ~ScaleLink() override;

    // Closes the port and opens it again with the type's settings (the last step of choosing a type
    // and port). False when it could not be opened; `openFailed` says why, and with the setting
    // AutoReconnect the port is then tried again as a lost one is.
    bool open(const QString& portName, int type);
    // Closing by the operator or the program: the closing effects, and no reconnecting.
    void close();
    bool isOpen() const override;
    int type() const { return scaleType; }
    QString portName() const { return port.portName(); }

    // With the setting AutoReconnect, a port that was lost (not closed by the operator) or could not be
    // opened is opened again every `ReconnectIntervalMs` while its device exists.
    bool reconnecting() const { return reconnectTimer.isActive(); }
    static constexpr int ReconnectIntervalMs = 2000;

    // The packing page while it is shown (null otherwise), asked at every trigger run.
    void setPageProvider(std::function<AutoPackingPage*()> provider) { pageProvider = std::move(provider); }

    // Runs `action` now, or when the CAS LP exchange in progress has ended: an operator's action never
    // lands in the middle of one.
    void runWhenIdle(std::function<void()> action);

    QString display() const { return displayText; }
    void UpdateAvtomatVes();

    // The port's timers, for tests that look at what polls.
    const QTimer& sendTimer() const { return TimerSend; }
    const QTimer& readTimer() const { return TimerRead; }

signals:
    void displayChanged(const QString& text);
    // The port could not be opened: `status` is the operator's line saying why (missing, busy, …) and
    // whether the link waits for it. While it waits, a new line comes only when the reason changes.
    void openFailed(const QString& portName, const QString& status);
    void reconnected(const QString& portName);
    // After every reading has been applied (the benchmark and tests watch it).
    void readingApplied();

private:
    void TimerSendTimer();
    void TimerReadTimer();
    void ComPortScalesAfterOpen();
    void ComPortScalesBeforeClose();
    void ComPortScalesError(QSerialPort::SerialPortError error);
    void portReadyRead();
    void closePort();
    void lose();
    void tryReconnect();
    ScalePortOpening::Failure openPort(QString* reason);
    void reportFailure(ScalePortOpening::Failure failure, const QString& reason);
    void applyPolled(const ScaleReading& reading);
    void applyEffect(const ReadingEffect& effect);
    void casLpFinished(CasLpExchange::Outcome outcome, const ScaleReading& reading);
    void runDeferred();
    void setDisplay(const QString& text);

    // ScaleWire
    QByteArray read(int maxSize) override;
    bool write(const QByteArray& bytes) override;

    ScaleState& state;
    const WorkstationConfig& config;
    QSerialPort port;
    QTimer TimerSend;
    QTimer TimerRead;
    QTimer reconnectTimer;
    int scaleType = 0;
    bool closing = false;
    ScalePortOpening::Failure lastFailure = ScalePortOpening::Failure::None;
    QByteArray input;
    std::unique_ptr<PolledProtocol> polled;
    std::unique_ptr<CasLpExchange> casLp;
    QElapsedTimer writeProgress; // since the port last passed bytes on
    std::vector<std::function<void()>> deferred;
    std::function<AutoPackingPage*()> pageProvider;
    QString displayText = QStringLiteral("отключен");
};
