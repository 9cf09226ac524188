#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The screen of this run comes from --screen=WxH (1024x768 when absent): the offscreen platform is
// given one screen of that size, so windows are placed and fitted as on that panel.
int main(int argc, char** argv) {
    QByteArray screen = "1024x768";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screen=", 9) == 0)
            screen = QByteArray(argv[i] + 9);
        else
            args.push_back(argv[i]);
    }
    const QList<QByteArray> size = screen.split('x');
    if (size.size() != 2)
        return 2;
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "Panel", "x": 0, "y": 0, "width": )" + size[0] + R"(, "height": )" +
               size[1] + R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();

    QByteArray platform = "offscreen:configfile=" + config.toUtf8();
    std::vector<char*> qtArgs = args;
    char platformFlag[] = "-platform";
    qtArgs.insert(qtArgs.begin() + 1, {platformFlag, platform.data()});
    int qtArgc = int(qtArgs.size());
    QApplication app(qtArgc, qtArgs.data());

    int testArgc = int(args.size());
    ::testing::InitGoogleTest(&testArgc, args.data());
    return RUN_ALL_TESTS();
}
