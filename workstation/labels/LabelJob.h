#pragma once

#include <QDateTime>
#include <QMap>
#include <QPointF>
#include <QString>

// One label to print as the label queue keeps it: everything the label needs to be drawn again after a
// restart (the template, the variables' values as they were when it was made, the barcode), and where
// it stands.
struct LabelJob {
    enum class State {
        Held,      // made inside the item's transaction; goes out once the item is committed
        Waiting,   // to be sent
        Sending,   // being sent (met at start: the program stopped in the middle of it)
        Sent,      // the printer or CUPS took every byte
        Confirmed, // CUPS reports it printed, or the file is written
        Failed,    // with its reason
        Cancelled, // by the operator
    };

    qint64 id = 0;
    QString kind;    // "item" or "box"
    QString subject; // the item's or the container's number
    QString templatePath;
    QString barcode;
    int copies = 1;
    QPointF offsetMm;
    // Both names of every label variable with its value; a name that is none prints as itself.
    QMap<QString, QString> values;

    State state = State::Waiting;
    QString reason;              // why it failed, or a remark on how it went
    bool mayHavePrinted = false; // a failed job some of which reached the printer: only the operator resends
    int cupsJob = 0;             // a job CUPS took and is followed to its end
    QDateTime made;
    QDateTime lastTry;

    QString title() const; // "Этикетка №12", "Итоговая этикетка контейнера №3"
    QString fileStem() const { return kind + u'-' + subject; }
    // Russian name of the state, for the queue window.
    static QString stateName(State state);
    // A failed job that no printer has seen any of: sent again by itself when the printer answers.
    bool retriesByItself() const { return state == State::Failed && !mayHavePrinted; }
};
