#include "PackingPageFixture.h"

#include "shell/TFMain.h"

#include <QAction>
#include <QTest>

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
