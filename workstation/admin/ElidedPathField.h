#pragma once

#include <QObject>

class QLineEdit;

// A read-only path field that shows both ends of a path too long for it ("good-fo…60x40.fr3") instead
// of only its end, and the whole path as its tooltip. The field's text stays the whole path.
class ElidedPathField : public QObject {
    Q_OBJECT

public:
    // Watches the field for as long as it lives.
    static ElidedPathField* install(QLineEdit* field);

    // The text the field shows now: its text, or its text elided in the middle when that does not fit.
    static QString shownText(const QLineEdit& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ElidedPathField(QLineEdit* field);

    QLineEdit* field;
};
