#include "PackingPageFixture.h"

#include "packing/PackingAlerts.h"
#include "scalelink/AutoTrigger.h"
#include "shell/TFMain.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <functional>

namespace {

using PackingScaleTest = PackingPageFixture;

TEST_F(PackingScaleTest, AutomaticPackingNeedsAGoodAndInContainerModeAnOpenContainer) {
    start(Options().withContainers());
    ui().sBitBtnAvtoFas->click();
    EXPECT_EQ(messages.texts, QStringList({"Сначала откройте новый контейнер!"}));
    EXPECT_FALSE(page->automaticPackingOn());

    page->openContainerOfChosenType(1);
    main().config.AutoCount = 3;
    ui().sBitBtnAvtoFas->click();
    EXPECT_TRUE(page->automaticPackingOn());
    EXPECT_FALSE(ui().sTrackBar1->isHidden());
    EXPECT_FALSE(ui().sProgressBar1->isHidden());
    EXPECT_EQ(ui().sBitBtnAvtoFas->text(), QStringLiteral("Отключить\n(Ctrl + A)"));
    EXPECT_EQ(ui().sTrackBar1->value(), 3);
    EXPECT_EQ(page->autoProgressMaximum(), 3);
    ui().sTrackBar1->setValue(5);
    EXPECT_EQ(main().config.AutoCount, 5);
    EXPECT_EQ(page->autoProgressMaximum(), 5);

    // The trigger presses the button; closing the container switches automatic packing off.
    load(450);
    page->pressCreateAndPrint();
    EXPECT_EQ(itemCount(), 1);
    page->setAutoProgress(4);
    ui().sButtonCloseCont->click();
    EXPECT_FALSE(page->automaticPackingOn());
    EXPECT_TRUE(ui().sLabelVibroust->isHidden());
    EXPECT_EQ(ui().sProgressBar1->value(), 0);
    EXPECT_EQ(ui().sBitBtnAvtoFas->text(), QStringLiteral("Включить\n(Ctrl + A)"));
}

TEST_F(PackingScaleTest, StartsAutomaticOnlyWithoutContainers) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    start(Options().automaticAtStart());
    EXPECT_TRUE(page->automaticPackingOn());
    // Editing the good from the list's menu stops automatic packing; the list comes back on that good.
    selectGood(cheese);
    page->editAction()->trigger();
    EXPECT_FALSE(page->automaticPackingOn());
    EXPECT_EQ(main().packing.sGoodId, cheese);
    EXPECT_EQ(ui().sListView1->selectedItems().value(0)->text(0), cheese);
    workstation.reset();
    start(Options().withContainers().automaticAtStart());
    EXPECT_FALSE(page->automaticPackingOn());
}

TEST_F(PackingScaleTest, GrossWeightNotAboveTheTareRestartsTheCountSilentlyInAutomaticPacking) {
    const QString good =
        addGood(QStringLiteral("Тара"), QString(), QStringLiteral("25"), QStringLiteral("0.2"));
    start(Options().grossWeight(true));
    selectGood(good);
    ui().sBitBtnAvtoFas->click();
    load(200);
    main().scale.AutoCountNow = 2;
    page->setAutoProgress(2);
    page->pressCreateAndPrint();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(main().scale.AutoCountNow, 0);
    EXPECT_EQ(ui().sProgressBar1->value(), 0);
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(PackingScaleTest, ScaleCodesSelectGoods) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    const QString milk = addGood(QStringLiteral("Молоко"), QStringLiteral("32"));
    start();
    selectGood(cheese);
    ui().sBitBtnAvtoFas->click();

    const struct {
        int code;
        QString selected;
        int priceCodeValid;
    } steps[] = {
        {31, cheese, 31}, // the selected good's own code
        {77, cheese, 31}, // no good has it: nothing changes
        {32, milk, 32},   // another good's code selects it
        {0, milk, 32},    // no code
    };
    for (const auto& s : steps) {
        page->FindAutoGood(9000); // a command code held before
        page->FindAutoGood(s.code);
        EXPECT_EQ(main().packing.sGoodId, s.selected) << s.code;
        EXPECT_EQ(ui().sListView1->selectedItems().value(0)->text(0), s.selected) << s.code;
        EXPECT_EQ(main().scale.PriceCodeValid, s.priceCodeValid) << s.code;
        EXPECT_EQ(page->workflow().lastScaleCommand(), 0) << s.code;
    }
}

TEST_F(PackingScaleTest, ScaleCommandsActOncePerCodeAndDisarmTheScale) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    start();
    selectGood(cheese);
    ui().sBitBtnAvtoFas->click();
    const auto boxes = [this] {
        return rawValue(QStringLiteral("SELECT COUNT(*) FROM tblBox")).toInt();
    };

    load(300);
    page->pressCreateAndPrint();
    // 9111 held on the scale closes the good's container once.
    for (int reading = 0; reading < 3; ++reading) {
        main().scale.VesIsNull = true;
        main().scale.PriceCodeNowSend = 0;
        page->FindAutoGood(9111);
        EXPECT_EQ(boxes(), 1);
        EXPECT_FALSE(main().scale.VesIsNull);
        EXPECT_EQ(main().scale.PriceCodeNowSend, 1);
        EXPECT_EQ(main().scale.PriceCodeInfo, 9999);
        EXPECT_EQ(page->workflow().lastScaleCommand(), 9111);
    }
    load(300);
    page->pressCreateAndPrint();
    page->FindAutoGood(9111);
    EXPECT_EQ(boxes(), 1);
    page->FindAutoGood(9999);
    EXPECT_EQ(main().scale.PriceCodeInfo, 0);
    page->FindAutoGood(9111);
    EXPECT_EQ(boxes(), 2);

    // 9444 deletes the last item without a question; 9333 and 9444 with nothing to act on stay silent.
    load(300);
    page->pressCreateAndPrint();
    ASSERT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = 0")),
              QStringLiteral("1"));
    page->FindAutoGood(9444);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = 0")),
              QStringLiteral("0"));
    page->FindAutoGood(9333);
    page->FindAutoGood(9444);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(messages.dialogsRun.isEmpty());
    EXPECT_FALSE(page->workflow().actingForScale());
    EXPECT_TRUE(page->automaticPackingOn());
}

} // namespace

namespace {

// Readings as the scale link hands them to the trigger, twenty a second, until the condition holds or the
// time is up; the window's events run between them as between real readings.
bool readUntil(TFrameFasovkaGood& page, TFMain& main, const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < milliseconds) {
        UpdateAvtomatVes(main.scale, main.config.AutoCount, &page);
        QTest::qWait(50);
    }
    return done();
}

QStringList alertLines(TFMain& main) {
    QStringList lines;
    for (const PackingAlerts::Alert& alert : main.alerts().current())
        lines << alert.source + QStringLiteral(": ") + alert.text;
    return lines;
}

} // namespace

// What the workflow would ask or tell in a box is, for a press the trigger made, a line in the page's alert
// area: no box opens, and the trigger never waits on a person.
TEST_F(PackingScaleTest, TheTriggersPressTellsTheAlertAreaAndNeverOpensABox) {
    start(Options().withContainers());
    page->openContainerOfChosenType(1);
    ui().sBitBtnAvtoFas->click();
    ASSERT_TRUE(page->automaticPackingOn());
    // Another station closed the container meanwhile.
    main().packing.ConteinerOpened = false;
    load(450);
    page->pressCreateAndPrint();
    EXPECT_TRUE(messages.kinds.isEmpty()) << messages.texts.join(" | ").toStdString();
    EXPECT_EQ(alertLines(main()), QStringList({"packing: Сначала откройте новый контейнер!"}));
    const auto* area = page->findChild<QListWidget*>(QStringLiteral("alertArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isHidden());
    EXPECT_TRUE(area->item(0)->text().endsWith(QStringLiteral("Сначала откройте новый контейнер!")));
    EXPECT_EQ(itemCount(), 0);
}

// The database file goes away under automatic packing (a share unmounted, the file moved): the presses
// are refused without a box and told once; the display's readings go on. Once the file is back, the next
// readings store the item with no key pressed, and the alert goes.
TEST_F(PackingScaleTest, AutomaticPackingComesBackByItselfOnceTheFileIsBack) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    // The good's label template, so that a stored item is a PDF file and a refused one none.
    QDir().mkpath(dir.filePath(QStringLiteral("Formats")));
    QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3"),
                dir.filePath(QStringLiteral("Formats/good-format-60x40.fr3")));
    start();
    selectGood(cheese);
    ui().sBitBtnAvtoFas->click();
    main().config.AutoCount = 2;
    const QString away = dbPath + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(dbPath, away));

    load(450);
    // Long enough for the first refused press and the next one after its pause.
    readUntil(
        *page, main(), [] { return false; }, 2000);
    QFile log(QDir(dir.path()).filePath(QStringLiteral("errors.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_GE(log.readAll().count("Файл базы данных"), 2) << "every refused press is in the error log";
    EXPECT_TRUE(messages.kinds.isEmpty()) << messages.texts.join(" | ").toStdString();
    const QStringList told = alertLines(main());
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("database: Файл базы данных"))) << told[0].toStdString();
    EXPECT_EQ(itemCount(), 0);
    EXPECT_TRUE(QDir(labelFolder()).entryList(QDir::Files).isEmpty()) << "a refused press prints nothing";

    ASSERT_TRUE(QFile::rename(away, dbPath));
    EXPECT_TRUE(readUntil(
        *page, main(), [this] { return itemCount() == 1; }, 10000));
    EXPECT_TRUE(main().alerts().current().isEmpty()) << alertLines(main()).join(" | ").toStdString();
    EXPECT_TRUE(page->findChild<QListWidget*>(QStringLiteral("alertArea"))->isHidden());
    EXPECT_TRUE(messages.kinds.isEmpty());
    EXPECT_EQ(labelFiles().size(), 1);
}

// The operator's own press may still answer in a box, but in his words: the Russian line, with the engine's
// text and the statement behind «Подробнее…» and in the error log, never in the line itself.
TEST_F(PackingScaleTest, AHandPressThatFailsShowsTheRussianLineWithTheDetailsBehindIt) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    start();
    selectGood(cheese);
    ASSERT_TRUE(QFile::rename(dbPath, dbPath + QStringLiteral(".away")));
    load(450);
    createAndPrint();
    ASSERT_EQ(messages.kinds, QStringList({"error"}));
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("Файл базы данных удалён или заменён другим, пока программа с ним работала."));
    ASSERT_EQ(messages.details.size(), 1);
    EXPECT_TRUE(messages.details[0].contains(QStringLiteral("INSERT INTO")))
        << messages.details[0].toStdString();
    QFile log(QDir(dir.path()).filePath(QStringLiteral("errors.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(messages.details[0].section(u'\n', 0, 0)));
    EXPECT_EQ(itemCount(), 0);
}
