/*
 * Tests TFMain::RunLabelDesigner and the menu entry that opens the designer. The fixture copies
 * two formats into the test folder's Formats, and watch queues a dialog script that records what
 * the open designer shows before rejecting it. The designer's state is checked through Seen: file,
 * editor flags, skins and listed variable values. TFMain is checked again afterwards, including
 * when the dialog throws. The template reference given to the designer is resolved to a file in
 * Formats, or otherwise reported in a notice.
 */
#include "ShellFixture.h"
#include "labels/LabelDesignerSource.h"
#include "labels/designer/TFLabelDesigner.h"
#include "shell/TFMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// What the designer showed while it was open.
struct Seen {
    QString file;
    bool ifRunEditor = false;
    bool ifRunEditorBox = false;
    // Defaults to true, so a script that never runs leaves a value that the skin assertions
    // notice.
    bool skinsActive = true;
    QString name;    // "Имя" in the variable list
    QString boxName; // "Контейнер Имя"
    QString notice;  // over the page: a template not found
};

// Searches nested items too and returns the value column; it returns "<missing>" when the variable
// is not listed at all.
QString listed(TFLabelDesigner& designer, const QString& variable) {
    const auto found = designer.variableList().findItems(variable, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QStringLiteral("<missing>") : found.first()->text(1);
}

class RunLabelDesignerTest : public ShellFixture {
protected:
    RunLabelDesignerTest() {
        QDir(dir.path()).mkpath(QStringLiteral("Formats"));
        for (const char* name : {"clear.fr3", "good-format-60x40.fr3"})
            QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/") + QString::fromUtf8(name),
                        path(QStringLiteral("Formats/")) + QString::fromUtf8(name));
    }

    // Queues a look at the open designer; it closes unchanged.
    void watch(TFMain& main) {
        messages.dialogScripts.push_back([this, &main](QDialog& dialog) {
            // The dialog the shell runs at this point is the designer, hence the cast.
            auto& designer = static_cast<TFLabelDesigner&>(dialog);
            seen = {designer.document().filePath(),
                    main.packing.ifRunEditor,
                    main.packing.ifRunEditorBox,
                    main.skins().active(),
                    listed(designer, "Имя"),
                    listed(designer, "Контейнер Имя"),
                    designer.notice()};
            // Rejected closes the designer without any change.
            return int(QDialog::Rejected);
        });
    }

    Seen seen;
};

LabelDesignerSource card(LabelDesignerSource::Kind kind) {
    LabelDesignerSource source;
    source.kind = kind;
    // A card name distinct from every print value, so the variable list shows which table supplied
    // each value.
    source.name = QStringLiteral("Сыр «Российский»");
    return source;
}

} // namespace

TEST_F(RunLabelDesignerTest, TheCardsValuesShowWhileItIsOpenAndPrintValuesAfter) {
    TFMain& main = start(false);
    main.skins().setActive(true);
    main.labelReport().item.sPrintName = QStringLiteral("Последний напечатанный");
    main.labelReport().container.sContName = QStringLiteral("Ящик 1");

    watch(main);
    // A GoodLabel card sets only ifRunEditor, turns skins off while the designer is open, and
    // shows the card's name in the item table.
    main.RunLabelDesigner(QStringLiteral("good-format-60x40.fr3"),
                          card(LabelDesignerSource::Kind::GoodLabel));
    EXPECT_EQ(seen.file, path("Formats/good-format-60x40.fr3"));
    EXPECT_TRUE(seen.ifRunEditor);
    EXPECT_FALSE(seen.ifRunEditorBox);
    EXPECT_FALSE(seen.skinsActive);
    EXPECT_EQ(seen.name, "Сыр «Российский»");
    EXPECT_EQ(seen.boxName, "Ящик 1"); // the other table keeps its print values

    // Once the designer closes, the flag drops, skins come back, and "Имя" and "gName" return to
    // the last printed value.
    EXPECT_FALSE(main.packing.ifRunEditor);
    EXPECT_TRUE(main.skins().active());
    EXPECT_EQ(main.labelValue("Имя"), "Последний напечатанный");
    EXPECT_EQ(main.labelValue("gName"), "Последний напечатанный");

    main.skins().setActive(false);
    watch(main);
    // With no template reference the designer opens clear.fr3. A SummaryLabel card sets
    // ifRunEditorBox and leaves the item table at its print value.
    main.RunLabelDesigner(QString(), card(LabelDesignerSource::Kind::SummaryLabel));
    EXPECT_EQ(seen.file, path("Formats/clear.fr3"));
    EXPECT_FALSE(seen.ifRunEditor);
    EXPECT_TRUE(seen.ifRunEditorBox);
    EXPECT_EQ(seen.name, "Последний напечатанный");
    EXPECT_FALSE(main.packing.ifRunEditorBox);
    // Skins were off before this run and stay off; what is restored is the earlier state, not
    // always on.
    EXPECT_FALSE(main.skins().active());
}

// The card's stored reference leads the designer to the file printing uses: other letter case and the
// Windows paths of databases written on Windows workstations included. A template found nowhere is said
// over the empty page.
TEST_F(RunLabelDesignerTest, TheDesignerOpensTheTemplatePrintingUses) {
    TFMain& main = start(false);
    for (const char* stored :
         {"GOOD-FORMAT-60x40.FR3", "C:\\Program Files\\Quorvel\\Formats\\good-format-60x40.fr3"}) {
        watch(main);
        main.RunLabelDesigner(QString::fromUtf8(stored), card(LabelDesignerSource::Kind::GoodLabel));
        EXPECT_EQ(seen.file, path("Formats/good-format-60x40.fr3")) << stored;
        EXPECT_EQ(seen.notice, QString()) << stored;
    }
    watch(main);
    main.RunLabelDesigner(QStringLiteral("C:\\Quorvel\\Formats\\Сыр.fr3"),
                          card(LabelDesignerSource::Kind::GoodLabel));
    // An unresolvable reference opens no file, and the notice quotes the stored reference in full.
    EXPECT_EQ(seen.file, QString());
    EXPECT_TRUE(seen.notice.contains(QStringLiteral("C:\\Quorvel\\Formats\\Сыр.fr3")))
        << seen.notice.toStdString();
    EXPECT_TRUE(seen.notice.contains(QStringLiteral("не найден"))) << seen.notice.toStdString();
}

TEST_F(RunLabelDesignerTest, FlagsAndSkinsComeBackWhenTheDesignerFails) {
    TFMain& main = start(false);
    main.skins().setActive(true);
    // The designer script throws instead of returning a result.
    messages.dialogScripts.push_back([](QDialog&) -> int { throw std::runtime_error("designer failed"); });
    EXPECT_THROW(main.RunLabelDesigner(path("Formats/good-format-60x40.fr3"),
                                       card(LabelDesignerSource::Kind::GoodLabel)),
                 std::runtime_error);
    // Even when the exception propagates, both flags drop, skins return, and the label value stays
    // at its empty print value.
    EXPECT_FALSE(main.packing.ifRunEditor);
    EXPECT_FALSE(main.packing.ifRunEditorBox);
    EXPECT_TRUE(main.skins().active());
    EXPECT_EQ(main.labelValue("Имя"), "");
}

TEST_F(RunLabelDesignerTest, TheMenuEntryNeedsTheGoodsRightAndOpensTheChosenFileWithSamples) {
    TFMain& main = start(false);
    QAction* entry = main.findChild<QAction*>("N12LabelDesigner");
    ASSERT_NE(entry, nullptr);

    // With no rights bits the entry is disabled when the menu is about to show, and calling
    // openLabelDesigner directly opens no dialog either.
    main.user.GlobalMask = 0;
    emit main.databaseMenu()->aboutToShow();
    EXPECT_FALSE(entry->isEnabled());
    main.openLabelDesigner();
    EXPECT_TRUE(messages.dialogsRun.isEmpty());

    // -1 sets every bit, which includes the right the entry needs.
    main.user.GlobalMask = -1;
    emit main.databaseMenu()->aboutToShow();
    EXPECT_TRUE(entry->isEnabled());
    fileDialogs.names.push_back(path("Formats/good-format-60x40.fr3"));
    watch(main);
    entry->trigger();
    EXPECT_EQ(seen.file, path("Formats/good-format-60x40.fr3"));
    // Opened from the menu, the designer sets both flags and shows the same sample name in both
    // tables.
    EXPECT_TRUE(seen.ifRunEditor && seen.ifRunEditorBox);
    EXPECT_EQ(seen.name, "Образец товара");
    EXPECT_EQ(seen.boxName, "Образец товара");
}
