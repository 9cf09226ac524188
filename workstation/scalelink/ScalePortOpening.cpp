#include "ScalePortOpening.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ScalePortOpening {

QString deviceOf(const QString& portName) {
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

Failure classify(QSerialPort::SerialPortError error, const QString& device) {
    if (error == QSerialPort::NoError)
        return Failure::None;
    if (error == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(device))
        return Failure::Missing;
    if (error == QSerialPort::PermissionError) {
        // The library says "permission" for a port another program has locked or holds exclusively as
        // well as for one the operator may not open; only the file's rights tell the two apart.
        return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0 ? Failure::Busy
                                                                                 : Failure::NoAccess;
    }
    return Failure::Other;
}

QString statusText(const QString& portName, Failure failure, const QString& systemReason, bool waiting) {
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Missing:
        return QStringLiteral("Порт весов %1 не найден").arg(portName) +
               (waiting ? QStringLiteral(", ожидание подключения") : QString());
    case Failure::Busy:
        return QStringLiteral("Порт весов %1 занят другой программой").arg(portName) +
               (waiting ? QStringLiteral(", ожидание освобождения") : QString());
    case Failure::NoAccess:
        return QStringLiteral("Нет прав на порт весов %1: добавьте пользователя в группу dialout и войдите "
                              "в систему заново")
            .arg(portName);
    case Failure::Other:
        break;
    }
    return QStringLiteral("Порт весов %1 не открыт: %2").arg(portName, systemReason) +
           (waiting ? QStringLiteral(", повторная попытка через 2 с") : QString());
}

bool resetLineSettings(const QString& device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio{};
    bool ok = ::tcgetattr(fd, &tio) == 0;
    if (ok) {
        tio.c_iflag = BRKINT | ICRNL | IXON;
        tio.c_oflag = OPOST | ONLCR;
        tio.c_cflag = CS8 | CREAD | CLOCAL;
        // No echo: bytes the scale sends in the moment before the port is opened are not sent back.
        tio.c_lflag = ISIG | ICANON | IEXTEN;
        ok = ::cfsetispeed(&tio, B9600) == 0 && ::cfsetospeed(&tio, B9600) == 0 &&
             ::tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace ScalePortOpening
