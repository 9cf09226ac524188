#pragma once

#include <QByteArray>

// The port as an exchange sees it: reads take only what has already arrived and never wait.
class ScaleWire {
public:
    virtual ~ScaleWire() = default;
    virtual bool isOpen() const = 0;
    virtual QByteArray read(int maxSize) = 0;
    // False when not a byte was written.
    virtual bool write(const QByteArray& bytes) = 0;
};
