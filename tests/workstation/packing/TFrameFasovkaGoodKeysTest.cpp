// The packing page's hot keys pressed as a person presses them: the key goes to the focused control
// of a shown, active window and travels on to its parents while nobody consumes it.
#include "PackingPageFixture.h"

#include "labels/LabelQueue.h"
#include "shell/LabelPrinting.h"
#include "shell/TFMain.h"
#include "ui_TFormConfirmCreateNewE.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QThread>

namespace {

class PackingKeysTest : public PackingPageFixture {
protected:
    // The page on an active window, with the shipped label templates, so every label is a PDF file.
    void startShown(const Options& options = Options()) {
        copyShippedTemplates();
        start(options);
        main().show();
        QApplication::setActiveWindow(&main());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    void TearDown() override {
        if (workstation)
            main().hide();
    }

    // Where the operator's press goes: the focused control, as the window system sends it.
    void press(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
    }

    // Labels go out on the label queue's thread: they are counted once it has sent all it was given.
    // The window's events wait meanwhile, as the keys of the case come one after another.
    int labels(const char* stem) {
        LabelQueue& queue = main().labelPrinting().queue();
        QElapsedTimer clock;
        clock.start();
        while ((queue.next() || queue.count(LabelJob::State::Sending) > 0) && clock.elapsed() < 20000)
            QThread::msleep(10);
        return int(QDir(labelFolder())
                       .entryList({QLatin1String(stem) + QStringLiteral("-*.pdf")}, QDir::Files)
                       .size());
    }
    int itemLabels() { return labels("item"); }
    int summaryLabels() { return labels("box"); }
    int askedTimes(const char* dialog) { return int(messages.dialogsRun.count(QLatin1String(dialog))); }

    // Puts the focus where the case says.
    void focus(const QString& where) {
        if (where != QStringLiteral("goods list")) {
            ui().CheckBoxAcess->click();
            ASSERT_FALSE(ui().sPanelDown->isHidden());
        }
        QWidget* target = where == QStringLiteral("weight field") ? static_cast<QWidget*>(ui().EVes)
                          : where == QStringLiteral("note field") ? static_cast<QWidget*>(ui().ENote)
                                                                  : static_cast<QWidget*>(ui().sListView1);
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target);
    }
};

class HotKeysWhereverTheFocusIs : public PackingKeysTest,
                                  public ::testing::WithParamInterface<const char*> {};

// Ctrl+Enter, Ctrl+N and Ctrl+Q act wherever the focus is; Ctrl+A, Ctrl+C and Ctrl+Z act from the list,
// while in a field they are the field's own select all, copy and undo. No key moves the focus.
TEST_P(HotKeysWhereverTheFocusIs, EachPressActsOnce) {
    startShown();
    const QString where = QString::fromUtf8(GetParam());
    const bool inField = where != QStringLiteral("goods list");
    focus(where);
    QWidget* focused = QApplication::focusWidget();

    // Enter with Ctrl, Shift or Alt, on the main keys or the keypad: one item, one label, no question.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } creates[] = {
        {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::AltModifier},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
    };
    int pressed = 0;
    for (const auto& c : creates) {
        load(400);
        press(c.key, c.modifiers);
        ++pressed;
        EXPECT_EQ(itemCount(), pressed) << "key " << c.key << ", modifiers " << c.modifiers.toInt();
        EXPECT_EQ(itemLabels(), pressed);
    }
    EXPECT_EQ(askedTimes("TFormConfirmCreateNewE"), 0);
    EXPECT_EQ(QApplication::focusWidget(), focused);

    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(itemLabels(), inField ? pressed : pressed + 1) << "Ctrl+C reprints once from the list only";

    if (!inField)
        messages.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(itemCount(), inField ? pressed : pressed - 1) << "Ctrl+Z deletes from the list only";
    EXPECT_EQ(askedTimes("TFConfirm"), inField ? 0 : 1);

    // Without containers Ctrl+Q packs the loose items into one container and prints its summary once; a
    // second pass would find nothing loose and print the summary again.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblBox")), QStringLiteral("1"));
    EXPECT_EQ(summaryLabels(), 1);

    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->automaticPackingOn(), !inField) << "Ctrl+A switches automatic packing from the list only";
    EXPECT_EQ(QApplication::focusWidget(), focused);
    if (!inField) {
        press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_FALSE(page->automaticPackingOn());
    }
    EXPECT_EQ(QApplication::focusWidget(), focused);

    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Focus, HotKeysWhereverTheFocusIs,
                         ::testing::Values("goods list", "weight field", "note field"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromUtf8(info.param).replace(u' ', u'_').toStdString();
                         });

// With "Больше не показывать это окно" checked, one press stores one item.
TEST_F(PackingKeysTest, TheQuestionAboutTheUnloadedScaleIsAskedOncePerPress) {
    startShown();
    focus(QStringLiteral("goods list"));
    load(400);
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(itemCount(), 1);

    // Not unloaded since: asked once; "Нет" stores nothing.
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(askedTimes("TFormConfirmCreateNewE"), 1);
    EXPECT_EQ(itemCount(), 1);

    messages.dialogScripts.push_back([](QDialog& dialog) {
        static_cast<TFormConfirmCreateNewE&>(dialog).form()->CheckBoxNotShow->setChecked(true);
        return int(QDialog::Accepted);
    });
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(askedTimes("TFormConfirmCreateNewE"), 2);
    EXPECT_EQ(itemCount(), 2);
    EXPECT_EQ(itemLabels(), 2);
}

// In a field the editing chords edit: Ctrl+C copies (and prints nothing), Ctrl+V pastes.
TEST_F(PackingKeysTest, TheFocusedFieldKeepsItsEditingKeys) {
    startShown();
    focus(QStringLiteral("weight field"));
    ui().EVes->setText(QStringLiteral("1.25"));
    ui().EVes->selectAll();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    ui().ENote->setFocus();
    ui().ENote->clear();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui().ENote->text(), QStringLiteral("1.25"));
    EXPECT_FALSE(ui().ENote->toolTip().isEmpty()) << "the field says which chords are its own";
}

// The reported shift: a typed weight is selected with Ctrl+A and typed anew, Up picks the next good,
// and Ctrl+Enter stores that weight under the good the list shows; the digits never reach the list's
// search and the focus stays in the field throughout.
TEST_F(PackingKeysTest, RetypingASelectedWeightPacksThatWeightForTheShownGood) {
    for (int n = 2; n <= 12; ++n)
        addGood(QStringLiteral("Товар %1").arg(n, 2, 10, QLatin1Char('0')), QString(), QString::number(n));
    startShown();
    focus(QStringLiteral("weight field"));
    QTest::keyClicks(ui().EVes, QStringLiteral("9.5"));
    for (const char* weight : {"0.731", "1.2", "0.05"}) {
        load(250);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Down, Qt::NoModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(weight));
        const QString shown = ui().sListView1->currentItem()->text(0);
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(
            rawRow(QStringLiteral("SELECT fGoodId, fQtty FROM tblOperations ORDER BY fId DESC LIMIT 1")),
            QStringList({shown, QString::fromLatin1(weight)}));
        EXPECT_EQ(QApplication::focusWidget(), ui().EVes);
        EXPECT_FALSE(page->automaticPackingOn());
        EXPECT_TRUE(ui().sEditFind->isHidden()) << "digits went into the list's search";
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
}

TEST_F(PackingKeysTest, CtrlNAsksOnceWhetherToOpenAnotherContainer) {
    startShown(Options().withContainers());
    page->openContainerOfChosenType(1);
    ASSERT_TRUE(main().packing.ConteinerOpened);
    focus(QStringLiteral("goods list"));

    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(askedTimes("TFConfirm"), 1);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblBox")), QStringLiteral("1"));

    messages.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(askedTimes("TFConfirm"), 2);
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM tblBox")), QStringLiteral("2"));
}

// Typing a number on the list loads its good at once: an item created before the search box goes
// away is stored under the good the list shows.
TEST_F(PackingKeysTest, AGoodPickedByNumberIsTheOnePacked) {
    for (int n = 2; n <= 12; ++n)
        addGood(QStringLiteral("Товар %1").arg(n, 2, 10, QLatin1Char('0')), QString(), QString::number(n));
    startShown();
    focus(QStringLiteral("goods list"));
    ASSERT_NE(main().packing.sGoodId, QStringLiteral("7"));

    press(Qt::Key_7, Qt::NoModifier);
    EXPECT_FALSE(ui().sEditFind->isHidden());
    EXPECT_EQ(main().packing.sGoodId, QStringLiteral("7"));
    EXPECT_EQ(ui().EPrice->text(), QStringLiteral("7.0"));
    load(300);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(rawRow(QStringLiteral("SELECT fGoodId, fPriceOut FROM tblOperations WHERE fOperType = 8")),
              QStringList({"7", "7.0"}));
}

// A scanner types a good's code and Enter: the code finds its good before any good numbered so, and a code
// no good has leaves the good chosen before and says so.
TEST_F(PackingKeysTest, AScannedCodeFindsItsGoodFirstAndAnUnknownOneIsNamed) {
    const QString pear = addGood(QStringLiteral("Груша"), QString());
    raw.exec(QStringLiteral("UPDATE tblGoodName SET fCode = '101' WHERE fId = ?"), {pear});
    startShown();
    focus(QStringLiteral("goods list"));
    const struct {
        const char* typed;
        QString selected;
        QString status;
    } cases[] = {
        {"101", pear, QString()},
        {"1999", pear, QStringLiteral("Товар с кодом 1999 не найден")},
        {"1", QStringLiteral("1"), QString()},
    };
    for (const auto& c : cases) {
        main().statusPanel(0)->clear();
        QTest::keyClicks(ui().sListView1, QString::fromLatin1(c.typed));
        press(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(main().packing.sGoodId, c.selected) << c.typed;
        EXPECT_EQ(main().statusPanel(0)->text(), c.status) << c.typed;
        EXPECT_TRUE(ui().sEditFind->isHidden()) << c.typed;
    }
}

// Ctrl+Enter with no good in the list stores nothing and says why.
TEST_F(PackingKeysTest, CreatingWithoutAGoodSaysWhy) {
    startShown();
    focus(QStringLiteral("goods list"));
    ui().sListView1->clearSelection();
    main().packing.sGoodId.clear();
    load(400);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(itemCount(), 0);
    EXPECT_TRUE(main().statusPanel(0)->text().contains(QStringLiteral("не выбран товар")))
        << main().statusPanel(0)->text().toStdString();
}

// The main window's own keys: Ctrl+O asks for a database once, F10 pops the menu up once.
TEST_F(PackingKeysTest, WindowKeysActOnce) {
    ScriptedFileDialogs fileDialogs;
    startShown();
    focus(QStringLiteral("goods list"));
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fileDialogs.filters.size(), 1);

    int shown = 0;
    QObject::connect(main().databaseMenu(), &QMenu::aboutToShow, [&shown] { ++shown; });
    press(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(shown, 1);
    main().databaseMenu()->hide();
}

} // namespace
