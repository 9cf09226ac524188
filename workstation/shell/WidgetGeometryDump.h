#pragma once

#include <QObject>
#include <QString>

#include <memory>

class SignalPipe;

// A test-only window on the program's screen for the acceptance suite: started with
// "--dump-widget-geometry FILE", the program writes every visible widget (class, object name, global
// rectangle, text, focus) of every visible window as JSON into FILE once the event loop runs and again
// on each SIGUSR1. A test then finds controls by name, clicks them with real mouse events and checks that
// they lie on the screen. Without the switch nothing is installed.
class WidgetGeometryDump : public QObject {
public:
    // Takes the switch and its file out of argv (before QApplication sees them); empty without it.
    static QString takeFileArgument(int& argc, char** argv);

    explicit WidgetGeometryDump(QString file, QObject* parent = nullptr);
    ~WidgetGeometryDump() override;

    void write();

private:
    QString file;
    int written = 0;
    std::unique_ptr<SignalPipe> requests;
};
