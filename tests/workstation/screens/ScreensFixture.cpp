/*
 * Builds a complete workstation inside a temporary directory for screen tests and checks its
 * windows. The constructor points AppPaths at the directory and copies the shipped label templates
 * into it. writeSettings and start then write settings.ini, create the Workstation and show the
 * main window. They also fill the database with one good, a box type and two containers. look and
 * lookAtDialog let pending events settle, run ScreenCheck over every tab and save screenshots
 * named after the screen size.
 */
#include "ScreensFixture.h"

#include "ScreenCheck.h"
#include "data/DateSerial.h"
#include "data/GoodParameters.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "station/AppPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>

namespace {

// Paths as long as a real installation's, so fields that show them are tried.
const QString LongTemplatePath =
    QStringLiteral("C:\\Program Files (x86)\\Quorvel\\Formats\\Молочные продукты\\good-format-60x40.fr3");

} // namespace

ScreensFixture::ScreensFixture() {
    // Done before any Workstation is built in start(), so its paths resolve under the temporary
    // directory from the outset.
    AppPaths::setBaseDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Formats"));
    // Copies every .fr3 template from the source tree so label formats are found under Formats.
    // The result of each copy is not checked.
    for (const QString& name : QDir(QStringLiteral(QUORVEL_FORMATS_DIR)).entryList({"*.fr3"}))
        QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/") + name, path(QStringLiteral("Formats/")) + name);
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
}

ScreensFixture::~ScreensFixture() {
    // The workstation is destroyed while AppPaths still points at the temporary directory, and
    // only then is the base directory cleared.
    workstation.reset();
    AppPaths::setBaseDir(QString());
}

QSize ScreensFixture::screen() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

bool ScreensFixture::smallScreen() {
    // True for the 800x480 panel and for any screen no taller than it.
    return screen().height() <= 480;
}

QString ScreensFixture::screenName() {
    return QStringLiteral("%1x%2").arg(screen().width()).arg(screen().height());
}

void ScreensFixture::writeSettings(const QByteArray& more) {
    QFile settings(path(QStringLiteral("settings.ini")));
    // ASSERT_TRUE only returns from this void function, so a caller keeps running after a failed
    // open.
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // No database named: the first start creates the default one. Without skins a page shows at once
    // (with them it fades in), so the screenshots show it.
    settings.write("[SKIN]\nSkinActive=0\n[PRINT]\nPdfFolder=" + path(QStringLiteral("labels")).toUtf8() +
                   "\n[GLOBAL]\nisEkran800480=" + (smallScreen() ? "1" : "0") + "\n" + more);
}

TFMain& ScreensFixture::start(const QByteArray& moreSettings) {
    // Settings are written only if the file is absent. A test that called writeSettings with its
    // own lines first keeps them, and moreSettings is then ignored.
    if (!QFile::exists(path(QStringLiteral("settings.ini"))))
        writeSettings(moreSettings);
    workstation = std::make_unique<Workstation>();
    TFMain& main = workstation->main();
    main.show();
    QApplication::processEvents(); // the start-up runs once the window is on screen
    EXPECT_TRUE(main.user.signedIn());

    TTSqlBD& db = main.SqlBD();
    // A good with every field filled, long Cyrillic texts and the long template path, so screens
    // must fit wide values.
    GoodParameters good;
    good.sName = QStringLiteral("Сыр «Российский» весовой, высший сорт");
    good.sCode = QStringLiteral("1234567890");
    good.sDesc = QStringLiteral("Сыр полутвёрдый, жирность 50 %, ГОСТ 32260-2013");
    good.sPrice = QStringLiteral("1234.56");
    good.sTara = QStringLiteral("0.125");
    good.sDate = QStringLiteral("0");
    good.sExpire = QStringLiteral("30");
    good.sEtiketka = LongTemplatePath;
    good.sEan13 = QStringLiteral("0");
    good.sShablonBarCode = QStringLiteral("23CCCCCWWWWW");
    good.sVesCode = QStringLiteral("123456");
    good.sEan132 = QStringLiteral("0");
    good.sShablonBarCode2 = QStringLiteral("23CCCCCWWWWW");
    good.sANumType = QStringLiteral("1");
    for (int n = 1; n <= 10; ++n)
        good.memo(n) = QStringLiteral("Доп. поле %1").arg(n);
    // The id returned by NewGoodParameters is kept as text in goodId for tests that open this
    // good.
    goodId = QString::number(db.NewGoodParameters(good));
    db.updateBoxName(QStringLiteral("1"), QStringLiteral("Ящик пластиковый большой (40 кг)"),
                     QStringLiteral("Многооборотная тара"), LongTemplatePath, QStringLiteral("0"),
                     QStringLiteral("26AAAAAAAAAA"), QStringLiteral("1.25"));

    // Today's date, converted by DateSerial and written in NumberText's general form, serves as
    // both the date and the expiry of each item.
    const QString day =
        NumberText::generalForm(DateSerial::fromDateTime(QDateTime(QDate::currentDate(), {})));
    const auto pack = [&](qint64 box, const QString& weight) {
        PackedItemInput input;
        input.boxId = QString::number(box);
        input.goodId = goodId;
        input.qtty = weight;
        input.tara = QStringLiteral("0.125");
        input.priceOut = QStringLiteral("1234.56");
        input.date = day;
        input.dateExpire = day;
        input.note = QStringLiteral("Партия 42/7");
        input.barCode = QStringLiteral("2312345678901");
        db.InsertPackedItem(input);
    };
    // Box type 1 gets a closed container with three items and an open one with two, kept in
    // closedBox and openBox.
    closedBox = db.createBox(QStringLiteral("1"));
    for (const char* weight : {"12.345", "9.876", "11.111"})
        pack(closedBox, QString::fromLatin1(weight));
    db.CloseConteyner(closedBox, QStringLiteral("26AAAAAAAAAA"));
    openBox = db.createBox(QStringLiteral("1"));
    for (const char* weight : {"1.234", "0.5"})
        pack(openBox, QString::fromLatin1(weight));
    return main;
}

TFMain& ScreensFixture::main() const {
    return workstation->main();
}

QStringList ScreensFixture::look(QWidget& window, const QString& shotName) {
    // Lists fill in steps and fit their columns after each.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Screenshots go to the screenshot directory as, for example, 800x480-good-tab2.png for each
    // tab and 800x480-good.png for the window after the checks.
    const QString shots = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/%1-%2").arg(screenName(), shotName);
    const QStringList found = ScreenCheck::problemsOnEveryTab(
        window, [&](int tab) { window.grab().save(shots + QStringLiteral("-tab%1.png").arg(tab)); });
    window.grab().save(shots + QStringLiteral(".png"));
    return found;
}

QStringList ScreensFixture::lookAtDialog(QDialog& dialog, const QString& shotName) {
    dialog.show();
    QApplication::processEvents();
    const QStringList found = look(dialog, shotName);
    // Closes the dialog as Cancel would, once the checks and screenshots are done.
    dialog.reject();
    return found;
}
