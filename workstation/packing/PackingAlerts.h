#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// The packing page's problems of the moment, shown beside the buttons instead of in a box: whatever a
// scale reading, a timer or the label queue runs into is told here and the table keeps working. Each
// source (the database, the printer, the scale …) holds at most one line, which it renews while the
// fault lasts and clears once the cause is gone, so a fault met at every reading is said once.
class PackingAlerts : public QObject {
    Q_OBJECT

public:
    struct Alert {
        QString source;
        QString text;
        QDateTime since; // when the source first reported this text
    };
    // The sources of the workstation's own lines; others bring their own names.
    static inline const QString Database = QStringLiteral("database");
    static inline const QString Packing = QStringLiteral("packing");
    static inline const QString Labels = QStringLiteral("labels");
    // The newest lines kept; an older source's line gives way to a newer one.
    static constexpr int Kept = 5;

    // Tells the source's problem. True when it is news to the operator (a new line, or a new text for
    // the source), who then gets a beep; the same text again changes nothing.
    bool raise(const QString& source, const QString& text);
    // The source's cause is gone: its line goes.
    void clear(const QString& source);
    bool has(const QString& source) const;
    // Newest first.
    const QList<Alert>& current() const { return alerts; }

signals:
    void changed();

private:
    QList<Alert> alerts;
};
