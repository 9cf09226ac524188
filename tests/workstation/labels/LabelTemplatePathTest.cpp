/*
 * Checks LabelTemplatePath::resolve, which maps a stored template reference to a file path, and
 * forDesigner, which picks clear.fr3 when nothing is stored. Names found in Formats match
 * regardless of letter case, and any Windows folder is dropped. Otherwise a Windows path is kept
 * with forward slashes, a bare name goes into Formats, a POSIX path is kept and empty stays empty.
 */
#include "labels/LabelTemplatePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The one rule that printing and the designer share for a stored template reference.
TEST(LabelTemplatePathTest, AStoredReferenceNamesOneFile) {
    QTemporaryDir dir;
    const QString formats = dir.filePath(QStringLiteral("Formats"));
    QDir().mkpath(formats);
    // Empty files suffice here.
    for (const char* name : {"good-format-60x40.fr3", "clear.fr3"}) {
        QFile file(formats + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString good = formats + QStringLiteral("/good-format-60x40.fr3");
    const struct {
        const char* stored;
        QString file;
    } cases[] = {
        {"good-format-60x40.fr3", good},
        {"Good-Format-60X40.FR3", good}, // letter case as a Windows workstation stored it
        {"C:\\Quorvel\\Formats\\good-format-60x40.fr3", good},
        {"D:\\labels\\GOOD-FORMAT-60x40.fr3", good},
        {"C:\\Quorvel\\Formats\\gone.fr3", QStringLiteral("C:/Quorvel/Formats/gone.fr3")},
        {"gone.fr3", formats + QStringLiteral("/gone.fr3")},
        {"/srv/labels/box.fr3", QStringLiteral("/srv/labels/box.fr3")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelTemplatePath::resolve(QString::fromLatin1(c.stored), formats), c.file) << c.stored;

    EXPECT_EQ(LabelTemplatePath::forDesigner(QString(), formats), formats + QStringLiteral("/clear.fr3"));
    EXPECT_EQ(LabelTemplatePath::forDesigner(QStringLiteral("C:\\x\\GOOD-format-60x40.fr3"), formats), good);
}

} // namespace
