/*
 * Checks how StartArguments::parse turns a command line into a kind, an absolute file path and an
 * error line. The test first creates three real files in a temporary folder, then runs a table of
 * argument lists through parse. Where a case expects no error, the kind and the file must match
 * exactly. Where it expects one, only the error's prefix and a fragment of its text are checked.
 */
#include "station/StartArguments.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StartArgumentsTest, AFileIsTakenByItsExtensionAndAnythingElseIsRefusedWithALine) {
    QTemporaryDir dir;
    // The files must exist because a missing path is refused. "OLD.SL3" is expected to count as a
    // database with no error, so the extension match ignores case.
    for (const char* name : {"shop.sl3", "OLD.SL3", "label.fr3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    using Kind = StartArguments::Kind;
    struct Case {
        QStringList arguments;
        Kind kind;
        QString file;         // the absolute path taken, or empty
        QString errorPattern; // a part of the error line, or empty when none
    };
    const QString shop = dir.filePath(QStringLiteral("shop.sl3"));
    // In the two-file case the first file is still taken as the database, and the extra one only
    // adds an error line.
    const Case cases[] = {
        {{}, Kind::None, {}, {}},
        {{shop}, Kind::Database, shop, {}},
        {{dir.filePath(QStringLiteral("OLD.SL3"))},
         Kind::Database,
         dir.filePath(QStringLiteral("OLD.SL3")),
         {}},
        {{dir.filePath(QStringLiteral("label.fr3"))},
         Kind::LabelTemplate,
         dir.filePath(QStringLiteral("label.fr3")),
         {}},
        // The engine would make a missing database; a file manager never hands one over.
        {{dir.filePath(QStringLiteral("gone.sl3"))}, Kind::Database, {}, QStringLiteral("не найден")},
        {{dir.filePath(QStringLiteral("notes.txt"))},
         Kind::None,
         {},
         QStringLiteral("не база данных (.sl3)")},
        {{shop, dir.filePath(QStringLiteral("label.fr3"))},
         Kind::Database,
         shop,
         QStringLiteral("только один файл")},
        {{QStringLiteral("--frobnicate")},
         Kind::None,
         {},
         QStringLiteral("неизвестный параметр --frobnicate")},
    };
    for (const Case& c : cases) {
        const StartArguments start = StartArguments::parse(c.arguments);
        // The joined arguments name the failing case in the output; for the empty list the label
        // is empty.
        const QString label = c.arguments.join(QLatin1Char(' '));
        if (c.errorPattern.isEmpty()) {
            EXPECT_TRUE(start.error.isEmpty()) << label.toStdString() << ": " << start.error.toStdString();
            EXPECT_EQ(start.kind, c.kind) << label.toStdString();
            EXPECT_EQ(start.file, c.file) << label.toStdString();
        } else {
            // Error cases compare neither kind nor file, so the Kind values written in those rows
            // are not checked.
            EXPECT_TRUE(start.error.startsWith(QStringLiteral("quorvel: ")) &&
                        start.error.contains(c.errorPattern))
                << label.toStdString() << ": " << start.error.toStdString();
        }
    }
}

} // namespace
