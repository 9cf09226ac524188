#pragma once

#include "Messages.h"

// Messages as modal message boxes over the active window, with the application's beep.
class BoxMessages : public Messages {
public:
    void error(const QString& text) override;
    void errorWithDetails(const QString& text, const QString& details) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    void attention(const QString& text) override;
    void informationCaptioned(const QString& caption, const QString& text) override;
    bool question(const QString& text) override;
    Choice questionYesNoCancel(const QString& text) override;
    void beep() override;
    int execDialog(QDialog& dialog) override;
};
