#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the workstation is started with: nothing, a packing database to work on (FILE.sl3, as a file
// manager hands it over) or a label template to open in the label designer (FILE.fr3).
struct StartArguments {
    enum class Kind { None, Database, LabelTemplate };
    Kind kind = Kind::None;
    QString file;  // absolute path
    QString error; // a line for standard error when the arguments cannot be used

    // --version and --help, answered before QApplication is made (it needs a display): the exit status,
    // or nothing when neither was asked for.
    static std::optional<int> answerInformationOption(int argc, char** argv);
    // The arguments QApplication left (its own options taken out), without the program's name.
    static StartArguments parse(const QStringList& arguments);
};
