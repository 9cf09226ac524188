#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Types text into a widget one key press per character, Cyrillic letters included.
inline void typeKeys(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}
