#pragma once

#include <QLabel>

// A panel of the main window's status bar. A long text (the reason a label was not printed) must not
// push the panels beside it over each other: the panel shrinks with the window down to its minimum
// width, draws each line that does not fit with "…" at its end and shows the whole text as its tooltip.
class StatusPanel : public QLabel {
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether every line of the text fits the panel's width.
    bool textFits() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
