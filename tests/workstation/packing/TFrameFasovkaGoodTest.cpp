#include "PackingPageFixture.h"
#include "TypeKeys.h"

#include "data/BarCodeTemplate.h"
#include "data/DateSerial.h"
#include "data/PackedItem.h"
#include "data/TTSqlBD.h"
#include "packing/PackedItemValues.h"
#include "shell/TFMain.h"
#include "ui_TFMain.h"
#include "ui_TFormConfirmCreateNewE.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

using PackingPageTest = PackingPageFixture;

const QString NoLastLabel = QStringLiteral("Нет информации о последней созданной этикетке!");
const QString OpenFirst = QStringLiteral("Сначала откройте новый контейнер!");

// Sees the keys a field really receives.
class KeyRecorder : public QObject {
public:
    QList<QKeyCombination> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->keyCombination();
        return false;
    }
};

int accept(QDialog&) {
    return QDialog::Accepted;
}

QString today() {
    return QString::number(PackedItemValues::daySerial(QDate::currentDate()));
}

TEST_F(PackingPageTest, StartUpSelectsTheFirstGoodAndKeepsTheListColumnsWidths) {
    const QString apricot = addGood(QStringLiteral("Абрикос"), QStringLiteral("21"));
    addGood(QStringLiteral("Яблоко"), QStringLiteral("22"));
    start(Options().settings("[UIPOS]\nsListViewColW1=150\n"));

    ASSERT_EQ(ui().sListView1->topLevelItemCount(), 3);
    EXPECT_EQ(ui().sListView1->headerItem()->text(2), QStringLiteral("Код весов"));
    EXPECT_TRUE(ui().sListView1->isColumnHidden(2));
    EXPECT_EQ(ui().sListView1->columnWidth(0), 30);
    EXPECT_EQ(ui().sListView1->columnWidth(1), 150);
    EXPECT_EQ(main().packing.sGoodId, apricot);
    EXPECT_EQ(ui().sListView1->selectedItems().value(0)->text(1), QStringLiteral("Абрикос"));
    EXPECT_EQ(ui().EPrice->text(), main().packing.good.sPrice);
    EXPECT_EQ(main().packing.sNextNum1, QStringLiteral("1"));
    // Without containers the container controls are away and nothing is automatic by default.
    EXPECT_TRUE(ui().sButtonOpenCont->isHidden());
    EXPECT_TRUE(ui().sLabelOpened->isHidden());
    EXPECT_TRUE(ui().sImageClosed->isHidden());
    EXPECT_TRUE(ui().sPanelDown->isHidden());
    EXPECT_FALSE(page->automaticPackingOn());
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("0"));

    ui().sListView1->setColumnWidth(0, 44);
    main().OpenPage(PageKind::Settings);
    EXPECT_EQ(main().ReadFromIniInteger(QStringLiteral("UIPOS"), QStringLiteral("sListViewColW0"), -1), 44);
    EXPECT_EQ(main().ReadFromIniInteger(QStringLiteral("UIPOS"), QStringLiteral("sListViewColW2"), -1), 0);
}

TEST_F(PackingPageTest, CreateAndPrintWithoutContainersStoresNumberedItemsAndGrowsTheGoodsTotals) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"), QStringLiteral("100"),
                                   QStringLiteral("0"), QStringLiteral("26AAAAAAAAAA"), QStringLiteral("5"));
    copyShippedTemplates();
    start();
    selectGood(cheese);

    load(350);
    createAndPrint();
    ASSERT_EQ(itemCount(), 1) << messages.texts.join(u'|').toStdString();
    const QString first = main().packing.lastInsertID;
    const QString code = QStringLiteral("26%1").arg(first.toLongLong(), 10, 10, QLatin1Char('0'));
    const QString stored = code + BarCodeTemplate::ean13CheckDigit(code);
    EXPECT_EQ(rawRow(QStringLiteral(
                         "SELECT fAcct, fQtty, fPriceOut, fNumer1, fNumer2, fBarCode, fDate, fDateExpire "
                         "FROM tblOperations WHERE fId = ?"),
                     {first.toLongLong()}),
              QStringList({"0", "0.35", "100.0", "1", "1", stored, today() + ".0",
                           QString::number(today().toLongLong() + 5) + ".0"}));
    EXPECT_EQ(main().statusPanel(0)->text(), QStringLiteral("Создана этикетка №") + first);
    EXPECT_EQ(main().statusPanel(1)->text(), stored);
    EXPECT_EQ(main().statusPanel(2)->text(), QStringLiteral("Вес: 0.35"));
    EXPECT_FALSE(main().scale.VesIsNull);
    EXPECT_EQ(main().scale.VesPrinted, 350);

    load(500);
    createAndPrint();
    EXPECT_EQ(rawRow(QStringLiteral("SELECT fNumer1, fNumer2 FROM tblOperations ORDER BY fId DESC")),
              QStringList({"2", "2"}));
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("2"));
    EXPECT_EQ(ui().sLabelNetto->text(), QStringLiteral("0.85"));
    EXPECT_EQ(ui().sLabelCost->text(), QStringLiteral("85"));
    EXPECT_TRUE(messages.dialogsRun.isEmpty());

    // The scale was not unloaded: "Нет" stores nothing; with "Больше не показывать" it never asks again.
    messages.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    createAndPrint();
    EXPECT_EQ(itemCount(), 2);
    messages.dialogScripts.push_back([](QDialog& dialog) {
        static_cast<TFormConfirmCreateNewE&>(dialog).form()->CheckBoxNotShow->setChecked(true);
        return int(QDialog::Accepted);
    });
    createAndPrint();
    createAndPrint();
    EXPECT_EQ(itemCount(), 4);
    EXPECT_EQ(messages.dialogsRun, QStringList({"TFormConfirmCreateNewE", "TFormConfirmCreateNewE"}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
}

// The operator signed in was deleted on another workstation: presses store nothing, and the sign-in
// dialog opens once, after the press, however many presses came meanwhile.
TEST_F(PackingPageTest, AnOperatorDeletedWhileSignedInIsAskedToSignInAgain) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    start();
    selectGood(cheese);
    raw.exec(QStringLiteral("DELETE FROM tblUsers"));
    messages.dialogsRun.clear();
    load(350);
    createAndPrint();
    load(400);
    createAndPrint();
    EXPECT_EQ(itemCount(), 0);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(main().statusPanel(2)->text().startsWith(
        QStringLiteral("Оператор, под которым выполнен вход, удалён")));
    EXPECT_TRUE(messages.dialogsRun.isEmpty()) << "not from inside the press";
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.dialogsRun, QStringList{QStringLiteral("TFPasw")});
    EXPECT_FALSE(main().user.signedIn());
    page = nullptr; // the sign-in closed the page
}

TEST_F(PackingPageTest, CreateAndPrintWithContainersNeedsAnOpenContainerAndCountsWithinIt) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    const QString milk = addGood(QStringLiteral("Молоко"), QStringLiteral("32"));
    start(Options().withContainers());
    EXPECT_FALSE(ui().sButtonOpenCont->isHidden());
    EXPECT_EQ(ui().sLabelOpened->text(), QStringLiteral("Закрыт"));

    selectGood(cheese);
    load(400);
    createAndPrint();
    EXPECT_EQ(messages.texts, QStringList({OpenFirst}));
    EXPECT_EQ(messages.kinds, QStringList({"attention"}));
    EXPECT_EQ(itemCount(), 0);

    // No container type yet: the type menu pops up under the button and its entry opens the container.
    ui().sButtonOpenCont->click();
    ASSERT_TRUE(page->boxNameMenu()->isVisible());
    ASSERT_EQ(page->boxNameMenu()->actions().size(), 1);
    EXPECT_EQ(page->boxNameMenu()->actions().first()->text(), QStringLiteral("Служебный контейнер"));
    page->boxNameMenu()->actions().first()->trigger();
    page->boxNameMenu()->hide();
    const qint64 box = main().packing.ConteinerID;
    ASSERT_GT(box, 0);
    EXPECT_EQ(main().statusPanel(0)->text(), QStringLiteral("Успешно создан новый контейнер"));
    EXPECT_EQ(ui().sLabelOpened->text(), QStringLiteral("Открыт"));
    EXPECT_TRUE(ui().sLabelContInfo->text().startsWith(QStringLiteral("№%1 от ").arg(box)));
    EXPECT_EQ(ui().sLabelContName->text(), QStringLiteral("Служебный контейнер"));

    createAndPrint();
    selectGood(milk);
    load(600);
    createAndPrint();
    EXPECT_EQ(
        rawValue(QStringLiteral("SELECT group_concat(fAcct || ':' || fNumer1 || ':' || fNumer2, ' ') FROM "
                                "tblOperations")),
        QStringLiteral("%1:1:1 %1:2:1").arg(box));
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("2"));
    EXPECT_EQ(ui().sLabelNetto->text(), QStringLiteral("1"));

    // Opening another while this one is open asks first; "НЕТ" keeps the current one.
    ui().sButtonOpenCont->click();
    EXPECT_EQ(
        main().FConfirm().question(),
        QStringLiteral("Контейнер находится в открытом состоянии.\nОткрыть новый не закрывая текущий?"));
    EXPECT_EQ(main().packing.ConteinerID, box);

    ui().sButtonCloseCont->click();
    EXPECT_EQ(rawRow(QStringLiteral("SELECT fIsClose, fCount, fVes FROM tblBox WHERE fId = ?"), {box}),
              QStringList({"1", "2", "1.0"}));
    EXPECT_EQ(ui().sLabelOpened->text(), QStringLiteral("Закрыт"));
    load(700);
    createAndPrint();
    EXPECT_EQ(itemCount(), 2);

    // The closed container's type is remembered: the next one opens without the menu or a question.
    const int questions = messages.dialogsRun.size();
    ui().sButtonOpenCont->click();
    EXPECT_GT(main().packing.ConteinerID, box);
    EXPECT_EQ(messages.dialogsRun.size(), questions);
    createAndPrint();
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fNumer1 FROM tblOperations WHERE fAcct = ?"),
                       {main().packing.ConteinerID}),
              QStringLiteral("1"));
}

// The page hands each field and the scale's weight type to the workflow, and shows its refusals in boxes;
// the limits and the rest of the rules are the workflow's and tested there.
TEST_F(PackingPageTest, RefusedItemsStoreNothing) {
    const struct Case {
        const char* name;
        bool gross;
        int grams;
        QString typedWeight; // manual values on when set
        QString typedTare;
        QString typedPrice;
        QString kind;
        QString text;
    } cases[] = {
        {"no weight",
         false,
         0,
         {},
         {},
         {},
         "question",
         "Вес должен быть больше нуля!   Хотите вести вес вручную?"},
        {"negative typed weight", false, 100, "-1", "0", "1", "error", "Отрицательный вес запрещен!"},
        {"lone point", false, 100, ".", "0", "1", "error", "Неверное число в поле «Вес вручную»"},
        {"two points in the tare", false, 100, "1", "1.2.3", "1", "error", "Неверное число в поле «Тара»"},
        {"price not a number", false, 100, "", "0", "1..", "error", "Неверное число в поле «Цена»"},
        {"gross not above the tare", true, 200, {}, {}, {}, "error", "Вес НЕТТО должен быть больше нуля!"},
        {"scale weight the barcode cannot carry",
         false,
         100000,
         {},
         {},
         {},
         "error",
         "Вес 100 кг не помещается в штрих-код «23CCCCCWWWWW»: допустимо не более 99.999 кг"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workstation.reset();
        const QString good =
            addGood(QString::fromUtf8(c.name), QString(), QStringLiteral("25"), QStringLiteral("0.2"));
        start(Options().grossWeight(c.gross));
        selectGood(good);
        if (!c.typedTare.isNull())
            typeManualValues(c.typedWeight, c.typedTare, c.typedPrice);
        messages.kinds.clear();
        messages.texts.clear();
        load(c.grams);
        createAndPrint();
        EXPECT_EQ(messages.kinds, QStringList({c.kind}));
        EXPECT_EQ(messages.texts, QStringList({c.text}));
        EXPECT_EQ(itemCount(), 0);
        EXPECT_TRUE(main().packing.lastInsertID.isEmpty());
    }

    // "Да" to the question opens the manual panel for the weight.
    messages.answers.push_back(true);
    load(0);
    createAndPrint();
    EXPECT_TRUE(ui().CheckBoxAcess->isChecked());
    EXPECT_FALSE(ui().sPanelDown->isHidden());
    EXPECT_EQ(itemCount(), 0);
}

// The page's typed values and its dates reach the stored item; the weight rules are the workflow's.
TEST_F(PackingPageTest, NetWeightPriceAndDatesOfTheStoredItem) {
    const struct Case {
        const char* name;
        bool gross;
        int grams;
        QString expire;
        QString typedWeight; // manual values on when not null
        QString typedTare;
        QString typedPrice;
        QDate fixedDate;    // "дата" checked when valid
        QStringList stored; // fQtty, fTara, fPriceOut, fDate, fDateExpire; "D" = the packing day
    } cases[] = {
        {"typed weight with an empty scale",
         true,
         0,
         "",
         "2.5",
         "0.5",
         "10",
         {},
         {"2.0", "0.5", "10.0", "D", "D"}},
        {"shelf life from a fixed date",
         false,
         500,
         "5",
         "",
         "0",
         "25",
         QDate(2024, 1, 10),
         {"0.5", "0.0", "25.0", "45301.0", "45306.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workstation.reset();
        raw.exec(QStringLiteral("DELETE FROM tblOperations"));
        const QString good = addGood(QString::fromUtf8(c.name), QString(), QStringLiteral("25"),
                                     QStringLiteral("0.2"), QStringLiteral("23CCCCCWWWWW"), c.expire);
        start(Options().grossWeight(c.gross));
        selectGood(good);
        if (!c.typedWeight.isNull())
            typeManualValues(c.typedWeight, c.typedTare, c.typedPrice);
        if (c.fixedDate.isValid()) {
            ui().CheckBoxDate->setChecked(true);
            ui().EDate->setDate(c.fixedDate);
        }
        load(c.grams);
        createAndPrint();
        QStringList expected = c.stored;
        expected.replaceInStrings(QStringLiteral("D"), today() + QStringLiteral(".0"));
        EXPECT_EQ(
            rawRow(QStringLiteral("SELECT fQtty, fTara, fPriceOut, fDate, fDateExpire FROM tblOperations")),
            expected)
            << messages.texts.join(u'|').toStdString();
    }

    // The tab's own date is used while the system date is off.
    workstation.reset();
    raw.exec(QStringLiteral("DELETE FROM tblOperations"));
    start();
    EXPECT_TRUE(main().form()->DateEditForUse->isHidden());
    main().form()->CheckBoxSysDate->setChecked(false);
    EXPECT_FALSE(main().form()->DateEditForUse->isHidden());
    main().form()->DateEditForUse->setDate(QDate(2024, 1, 10));
    load(500);
    createAndPrint();
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fDate FROM tblOperations")), QStringLiteral("45301.0"));

    // A good with a fixed packing date checks "дата" with that day; its shelf life counts from it.
    workstation.reset();
    raw.exec(QStringLiteral("DELETE FROM tblOperations"));
    raw.exec(QStringLiteral("UPDATE tblGoodName SET fDateTime = 45400 WHERE fId = 1"));
    start();
    selectGood(QStringLiteral("1"));
    EXPECT_TRUE(ui().CheckBoxDate->isChecked());
    EXPECT_TRUE(ui().EDate->isEnabled());
    EXPECT_EQ(ui().EDate->date(), QDate(2024, 4, 18));
    load(500);
    createAndPrint();
    EXPECT_EQ(rawRow(QStringLiteral("SELECT fDate, fDateExpire FROM tblOperations")),
              QStringList({"45400.0", "45410.0"}));
}

TEST_F(PackingPageTest, DeleteLastLabel) {
    start(Options().withContainers());
    page->openContainerOfChosenType(1);
    load(300);
    createAndPrint();
    load(400);
    createAndPrint();
    ASSERT_EQ(itemCount(), 2);

    // "НЕТ" keeps it; "ДА" deletes it once; the second press has nothing to delete.
    ui().sBitBtn3->click();
    EXPECT_EQ(main().FConfirm().question(), QStringLiteral("Действительно хотите удалить товар?"));
    EXPECT_EQ(itemCount(), 2);
    messages.dialogScripts.push_back(accept);
    const QString deleted = main().packing.lastInsertID;
    ui().sBitBtn3->click();
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("1"));
    // The status bar no longer speaks of the item as created.
    EXPECT_EQ(main().statusPanel(0)->text(), QStringLiteral("Этикетка №%1 удалена").arg(deleted));
    EXPECT_TRUE(main().statusPanel(1)->text().isEmpty());
    ui().sBitBtn3->click();
    EXPECT_EQ(messages.texts, QStringList({NoLastLabel}));
    EXPECT_EQ(itemCount(), 1);

    // A closed container keeps its items; so does an operator without the right.
    load(500);
    createAndPrint();
    main().user.GlobalMask = 0;
    ui().sBitBtn3->click();
    ui().sButtonCloseCont->click();
    main().user.GlobalMask = SignedInOperator::AllRightsMask;
    ui().sBitBtn3->click();
    EXPECT_EQ(messages.texts.mid(1), QStringList({"У вас нет прав для удаления товара с контейнера.",
                                                  "Контейнер закрыт, удалять товар запрещено!"}));
    EXPECT_EQ(itemCount(), 2);
}

TEST_F(PackingPageTest, ClosingWithoutContainersPacksTheOperatorsLooseItemsOfTheGood) {
    const QString cheese = addGood(QStringLiteral("Сыр"), QStringLiteral("31"));
    start();
    selectGood(cheese);

    // Nothing packed and no summary printed in this run: nothing happens.
    ui().sButtonCloseCont->click();
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblBox")), QStringLiteral("0"));

    load(300);
    createAndPrint();
    load(200);
    createAndPrint();
    selectGood(QStringLiteral("1"));
    load(100);
    createAndPrint();
    selectGood(cheese);
    ui().sButtonCloseCont->click();
    const QString box = rawValue(QStringLiteral("SELECT MAX(fId) FROM tblBox"));
    EXPECT_EQ(
        rawRow(QStringLiteral("SELECT fNameId, fIsClose, fCount, fVes, fBoxDesc FROM tblBox WHERE fId = ?"),
               {box.toLongLong()}),
        QStringList({"1", "1", "2", "0.5", "Сыр"}));
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = 0")),
              QStringLiteral("1"));
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("0"));
    EXPECT_EQ(main().packing.ConteinerID, 0);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
}

TEST_F(PackingPageTest, ListNavigationAndSearchByNumber) {
    for (int n = 2; n <= 12; ++n)
        addGood(QStringLiteral("Товар %1").arg(n, 2, 10, QLatin1Char('0')), QString());
    start();
    const auto selectedId = [this] {
        return ui().sListView1->selectedItems().value(0)->text(0);
    };
    ASSERT_EQ(ui().sListView1->topLevelItemCount(), 12);

    // Next and previous stop at the ends; Up and Down typed in a value field move as well.
    ui().sSpeedButton2->click();
    const QString first = selectedId();
    EXPECT_EQ(ui().sListView1->indexOfTopLevelItem(ui().sListView1->selectedItems().value(0)), 0);
    ui().sSpeedButton1->click();
    QTest::keyClick(ui().EPrice, Qt::Key_Down);
    EXPECT_EQ(ui().sListView1->indexOfTopLevelItem(ui().sListView1->selectedItems().value(0)), 2);
    QTest::keyClick(ui().ENote, Qt::Key_Up);
    QTest::keyClick(ui().ENote, Qt::Key_Up);
    QTest::keyClick(ui().ENote, Qt::Key_Up);
    EXPECT_EQ(selectedId(), first);
    EXPECT_EQ(main().packing.sGoodId, first);

    // "1" then "2" within the second: good 1, then good 12, each loaded with its row; the pause only
    // hides the number.
    QTest::keyClick(ui().sListView1, Qt::Key_1);
    EXPECT_EQ(selectedId(), QStringLiteral("1"));
    EXPECT_EQ(main().packing.sGoodId, QStringLiteral("1"));
    EXPECT_FALSE(ui().sEditFind->isHidden());
    QTest::keyClick(ui().sListView1, Qt::Key_2);
    EXPECT_EQ(selectedId(), QStringLiteral("12"));
    EXPECT_EQ(main().packing.sGoodId, QStringLiteral("12"));
    EXPECT_EQ(ui().sEditFind->text(), QStringLiteral("12"));
    QTRY_VERIFY_WITH_TIMEOUT(ui().sEditFind->isHidden(), 3000);
    EXPECT_TRUE(ui().sEditFind->text().isEmpty());
    EXPECT_EQ(main().packing.sGoodId, QStringLiteral("12"));
    // After the pause a new number starts; Backspace empties it, Esc hides it.
    QTest::keyClick(ui().sListView1, Qt::Key_3);
    EXPECT_EQ(selectedId(), QStringLiteral("3"));
    QTest::keyClick(ui().sListView1, Qt::Key_Backspace);
    EXPECT_TRUE(ui().sEditFind->text().isEmpty());
    EXPECT_FALSE(ui().sEditFind->isHidden());
    QTest::keyClick(ui().sListView1, Qt::Key_Escape);
    EXPECT_TRUE(ui().sEditFind->isHidden());
}

// "Вес вручную", "Цена" and "Тара" keep what the goods card's price keeps. Typed keys that are no number
// keys are dropped; a pasted text is mapped alike only when nothing of it would be dropped, since "-1.5kg"
// made "1.5" is another number: it stays as pasted, for the press to refuse by the field's name.
TEST_F(PackingPageTest, ValueFieldsFilterTypedAndPastedText) {
    start();
    ui().CheckBoxAcess->click();
    const struct {
        const char* name;
        QLineEdit* field;
        QString text;
        QString pastedKept;
        QString typedKept;
    } cases[] = {
        {"price with a comma and a word", ui().EPrice, QStringLiteral("12,5 руб"), QStringLiteral("12,5 руб"),
         QStringLiteral("12.5.")},
        {"tare with the Russian point key", ui().ETara, QStringLiteral("0ю25"), QStringLiteral("0.25"),
         QStringLiteral("0.25")},
        {"negative weight", ui().EVes, QStringLiteral("-1.5kg"), QStringLiteral("-1.5kg"),
         QStringLiteral("1.5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->clear();
        QApplication::clipboard()->setText(c.text);
        c.field->paste();
        EXPECT_EQ(c.field->text(), c.pastedKept);
        c.field->clear();
        typeKeys(c.field, c.text);
        EXPECT_EQ(c.field->text(), c.typedKept);
    }
}

// In a field Ctrl+C, Ctrl+A and Ctrl+Z are the field's own keys and reach it alone; Ctrl+Enter still
// creates from there.
TEST_F(PackingPageTest, FieldsKeepTheirEditingKeysAndCtrlEnterStillCreates) {
    start();
    main().show();
    QApplication::setActiveWindow(&main());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    ui().CheckBoxAcess->click();
    ui().EPrice->setFocus();
    KeyRecorder received;
    ui().EPrice->installEventFilter(&received);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(received.keys.contains(Qt::ControlModifier | Qt::Key_C));
    ui().EPrice->removeEventFilter(&received);

    // The value fields take digits and one kind of point only.
    ui().EVes->setFocus();
    QTest::keyClicks(ui().EVes, QStringLiteral("1,5x-"));
    EXPECT_EQ(ui().EVes->text(), QStringLiteral("1.5"));

    load(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fQtty FROM tblOperations")), QStringLiteral("1.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(page->automaticPackingOn());
    EXPECT_EQ(ui().EVes->selectedText(), QStringLiteral("1.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), ui().EVes);
    main().hide();
}

// Another page and back: the good chosen stays chosen (the first good only when none was).
TEST_F(PackingPageTest, TheChosenGoodStaysChosenAcrossPages) {
    addGood(QStringLiteral("Акварель"), QString());
    const QString pear = addGood(QStringLiteral("Груша"), QString());
    start();
    ASSERT_NE(main().packing.sGoodId, pear);
    selectGood(pear);
    main().OpenPage(PageKind::Settings);
    main().OpenPage(PageKind::Packing);
    page = dynamic_cast<TFrameFasovkaGood*>(main().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main().packing.sGoodId, pear);
    ASSERT_NE(ui().sListView1->currentItem(), nullptr);
    EXPECT_EQ(ui().sListView1->currentItem()->text(0), pear);
}

// The station's open container is current again after a restart, while it is still open.
TEST_F(PackingPageTest, TheStationsOpenContainerIsCurrentAgainAfterARestart) {
    start(Options().withContainers());
    page->openContainerOfChosenType(1);
    const qint64 box = main().packing.ConteinerID;
    ASSERT_GT(box, 0);

    // Ended without closing the window, as a power cut would.
    restart();
    EXPECT_EQ(main().packing.ConteinerID, box);
    EXPECT_EQ(ui().sLabelOpened->text(), QStringLiteral("Открыт"));
    load(300);
    createAndPrint();
    EXPECT_EQ(rawValue(QStringLiteral("SELECT fAcct FROM tblOperations")), QString::number(box));

    // Closed from elsewhere meanwhile, it stays closed and is not current.
    raw.exec(QStringLiteral("UPDATE tblBox SET fIsClose = 1 WHERE fId = ?"), {box});
    restart();
    EXPECT_EQ(main().packing.ConteinerID, 0);
}

// Another station packs into the same container: the page's totals follow without a press of its own.
TEST_F(PackingPageTest, AnotherStationsPressShowsInTheTotals) {
    start(Options().withContainers());
    page->openContainerOfChosenType(1);
    PackedItemInput item;
    item.boxId = QString::number(main().packing.ConteinerID);
    item.goodId = QStringLiteral("1");
    item.qtty = QStringLiteral("0.6");
    item.tara = QStringLiteral("0");
    item.priceOut = QStringLiteral("25");
    item.date = item.dateExpire = QStringLiteral("45366");
    item.barCode = QStringLiteral("2300001006000");
    main().SqlBD().InsertPackedItem(item);
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("0"));
    page->databaseWritten();
    EXPECT_EQ(ui().sLabelCount->text(), QStringLiteral("1"));
    EXPECT_EQ(ui().sLabelNetto->text(), QStringLiteral("0.6"));
}

// With the small-screen option the goods rows stay high enough for a finger.
TEST_F(PackingPageTest, GoodsRowsAreFingerHighOnTheSmallScreen) {
    start(Options().onSmallScreen());
    main().resize(800, 480);
    main().show();
    QApplication::processEvents();
    QTreeWidgetItem* row = ui().sListView1->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_GE(ui().sListView1->visualItemRect(row).height(), 32);
    main().hide();
}

} // namespace
