/*
 * Drives the container types page and its editor dialog through scripted dialogs. onEditor queues
 * one script for the next modal dialog that fills the form and presses sButton1. It records in
 * refused whether the dialog stayed unaccepted, then presses sButton3 to close it. Each test
 * starts a page action and checks the list's selected row and the message texts shown.
 */
#include "AdminFixture.h"
#include "TypeKeys.h"
#include "admin/ElidedPathField.h"
#include "admin/ReportList.h"
#include "admin/TFAddConteyner.h"
#include "admin/TFrameBoxNames.h"
#include "ui_TFAddConteyner.h"
#include "ui_TFrameBoxNames.h"

#include <QApplication>
#include <QLineEdit>

namespace {

class BoxNamesPageTest : public AdminFixture {
protected:
    // The page is set up with OnCreated before any test reads its list.
    BoxNamesPageTest() {
        page = std::make_unique<TFrameBoxNames>(main().pageHosts());
        page->OnCreated();
    }

    QTableWidget* list() const { return page->form()->ListViewBoxName; }
    QString selected() const { return ReportList::selectedCaption(list()); }
    // Cells of the selected row from column 1 on, so index i is column i + 1; the tests read name,
    // description, label template, type, barcode template and tare in that order.
    QStringList selectedRow() const {
        QStringList cells;
        for (int c = 1; c < list()->columnCount(); ++c)
            cells << ReportList::selectedText(list(), c);
        return cells;
    }
    // The editor is filled by script, then "ОК" is pressed; when "ОК" is refused, "Отмена".
    void onEditor(std::function<void(Ui::TFAddConteyner&)> fill) {
        onNextDialog<TFAddConteyner>([this, fill](TFAddConteyner& editor) {
            fill(*editor.form());
            editor.form()->sButton1->click();
            // A dialog still unaccepted after sButton1 means the editor refused its input;
            // sButton3 then closes it so the modal call can return.
            refused = editor.result() != QDialog::Accepted;
            if (refused)
                editor.form()->sButton3->click();
            return editor.result();
        });
    }

    std::unique_ptr<TFrameBoxNames> page;
    bool refused = false;
};

TEST_F(BoxNamesPageTest, NewTypeWithoutANameIsNotSaved) {
    const int rows = list()->rowCount();
    EXPECT_EQ(selected(), QString());
    // The defaults of a new type: tare 0, the first type and an empty template.
    onEditor([](Ui::TFAddConteyner& ui) {
        EXPECT_EQ(ui.ETara->text(), QStringLiteral("0"));
        EXPECT_EQ(ui.EEan13->currentIndex(), 0);
        EXPECT_EQ(ui.EBarcodeShablon->currentText(), QString());
        ui.EditDesc->setText(QStringLiteral("без имени"));
    });
    // The editor lets the nameless type through, yet the page adds no row and shows no message.
    page->N1_NewClick();
    EXPECT_FALSE(refused);
    EXPECT_EQ(list()->rowCount(), rows);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(BoxNamesPageTest, NewTypeIsSavedAndSelectedAndEditKeepsItSelected) {
    onEditor([](Ui::TFAddConteyner& ui) {
        ui.EditEditName->setText(QStringLiteral("Ящик"));
        ui.EditDesc->setText(QStringLiteral("пластик"));
        ui.ETara->clear();
        // Typed with a decimal comma, the tare is stored with a point: 1,25 becomes 1.25.
        typeKeys(ui.ETara, QStringLiteral("1,25"));
        // Index 2 of the template list is COPY, as the selected row then shows.
        ui.EBarcodeShablon->setCurrentIndex(2);
    });
    page->N1_NewClick();
    const QString id = selected();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(selectedRow(),
              QStringList({QStringLiteral("Ящик"), QStringLiteral("пластик"), QString(), QStringLiteral("0"),
                           QStringLiteral("COPY"), QStringLiteral("1.25")}));
    // Columns 4 and 5, the type and the barcode template, are in the row but hidden.
    EXPECT_TRUE(list()->isColumnHidden(4));
    EXPECT_TRUE(list()->isColumnHidden(5));

    onEditor([](Ui::TFAddConteyner& ui) {
        EXPECT_EQ(ui.EditEditName->text(), QStringLiteral("Ящик"));
        EXPECT_EQ(ui.EBarcodeShablon->currentText(), QStringLiteral("COPY"));
        EXPECT_EQ(ui.ETara->text(), QStringLiteral("1.25"));
        ui.EditEditName->setText(QStringLiteral("Лоток"));
        ui.EEan13->setCurrentIndex(1);
        // A lone point is taken as zero and stored as 0.0, and type index 1 is stored as 1.
        ui.ETara->setText(QStringLiteral("."));
    });
    page->N2_EditClick();
    // Editing keeps the same key selected.
    EXPECT_EQ(selected(), id);
    EXPECT_EQ(selectedRow(),
              QStringList({QStringLiteral("Лоток"), QStringLiteral("пластик"), QString(), QStringLiteral("1"),
                           QStringLiteral("COPY"), QStringLiteral("0.0")}));
}

TEST_F(BoxNamesPageTest, MalformedTareIsRefusedByNameAndNotStored) {
    onEditor([](Ui::TFAddConteyner& ui) {
        ui.EditEditName->setText(QStringLiteral("Ящик"));
        ui.ETara->selectAll();
        // The tare text is replaced by something that is not a number; the editor is expected to
        // refuse it, naming the field, and leave the list unchanged.
        ui.ETara->insert(QStringLiteral("1e3 кг"));
    });
    const int rows = list()->rowCount();
    page->N1_NewClick();
    EXPECT_TRUE(refused);
    EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Неверное число в поле «Тара»")}));
    EXPECT_EQ(list()->rowCount(), rows);
}

TEST_F(BoxNamesPageTest, Ean13TemplateRulesWithCopyAndEmptyAccepted) {
    // For type 0, EAN 13, a typed template must have 12 characters unless it is COPY or empty.
    // 28SSSSSSWWWW has 12 and passes, while 28SSSSSWWWW has 11 and passes only as type 1.
    const struct {
        const char* name;
        int type;
        QString shablon; // loaded as chosen from the list or typed
        bool accepted;
    } cases[] = {
        {"EAN 13, COPY", 0, QStringLiteral("COPY"), true},
        {"EAN 13, empty", 0, QString(), true},
        {"EAN 13, 12", 0, QStringLiteral("28SSSSSSWWWW"), true},
        {"EAN 13, 11", 0, QStringLiteral("28SSSSSWWWW"), false},
        {"label, 11", 1, QStringLiteral("28SSSSSWWWW"), true},
        {"label, COPY", 1, QStringLiteral("COPY"), true},
    };
    for (const auto& c : cases) {
        // Cleared each round so the refusal check sees only this case's message.
        messages.texts.clear();
        const int rows = list()->rowCount();
        // c is captured by reference; the script runs inside N1_NewClick in the same iteration,
        // while c is still the current case.
        onEditor([&c](Ui::TFAddConteyner& ui) {
            ui.EditEditName->setText(QString::fromLatin1(c.name));
            ui.EEan13->setCurrentIndex(c.type);
            if (c.shablon == QStringLiteral("COPY"))
                ui.EBarcodeShablon->setCurrentIndex(2);
            else
                typeKeys(ui.EBarcodeShablon->lineEdit(), c.shablon);
        });
        page->N1_NewClick();
        EXPECT_EQ(refused, !c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(selectedRow().at(4), c.shablon) << c.name;
        } else {
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Штрих код должен содержать 12 символов!")});
            EXPECT_EQ(list()->rowCount(), rows) << c.name;
        }
    }
}

TEST_F(BoxNamesPageTest, CopyComesOnlyFromTheListAndTheTypeCutsTheTemplate) {
    // The editor is used directly, without the page, to watch its fields change as they are typed
    // into.
    TFAddConteyner editor(main().pageHosts(), &main());
    editor.load({});
    editor.FormShow();
    Ui::TFAddConteyner& ui = *editor.form();
    typeKeys(ui.EBarcodeShablon->lineEdit(), QStringLiteral("COPY"));
    // Typing COPY leaves the template empty; COPY is only taken when chosen from the list at index
    // 2.
    EXPECT_EQ(ui.EBarcodeShablon->currentText(), QString());
    ui.EBarcodeShablon->setCurrentIndex(2);
    EXPECT_EQ(ui.EBarcodeShablon->currentText(), QStringLiteral("COPY"));

    ui.EEan13->setCurrentIndex(1);
    ui.EBarcodeShablon->lineEdit()->clear();
    typeKeys(ui.EBarcodeShablon->lineEdit(), QStringLiteral("28SSSSSSWWWWAAAA"));
    EXPECT_EQ(ui.EBarcodeShablon->currentText(), QStringLiteral("28SSSSSSWWWWAAAA"));
    ui.EEan13->setCurrentIndex(0);
    // Going back to EAN 13 cuts the 16-character label template to its first 12 characters.
    EXPECT_EQ(ui.EBarcodeShablon->currentText(), QStringLiteral("28SSSSSSWWWW"));
    // The fifth line of the legend explains COPY.
    EXPECT_EQ(ui.LabelLegend->text().split(QLatin1Char('\n')).at(4),
              QStringLiteral("COPY- копировать шаблон товара"));
}

TEST_F(BoxNamesPageTest, LabelTemplateFromFormatsAndClearing) {
    // The chosen path differs from formatsDir() in letter case everywhere but the Formats segment;
    // the test expects it to be recognised as inside that folder, with only box.fr3 stored.
    fileDialogs.names = {
        formatsDir().toUpper().replace(QStringLiteral("FORMATS"), QStringLiteral("Formats")) +
        QStringLiteral("/box.fr3")};
    onEditor([](Ui::TFAddConteyner& ui) {
        ui.EditEditName->setText(QStringLiteral("Короб"));
        ui.Button3->click();
    });
    page->N1_NewClick();
    // The open dialog starts in the formats folder.
    EXPECT_EQ(fileDialogs.startDirs, QStringList{formatsDir()});
    EXPECT_EQ(selectedRow().at(2), QStringLiteral("box.fr3"));

    // sButton2 clears the label template, so the edited row then has none.
    onEditor([](Ui::TFAddConteyner& ui) { ui.sButton2->click(); });
    page->N2_EditClick();
    EXPECT_EQ(selectedRow().at(2), QString());
}

// A template path too long for its field shows both ends, the folder's start and the file's name, with
// the whole path in the tooltip; the field keeps the whole path.
TEST_F(BoxNamesPageTest, ALongLabelPathShowsBothEndsAndTheWholeOfItInTheTooltip) {
    TFAddConteyner editor(main().pageHosts(), &main());
    const QString path =
        QStringLiteral("C:\\Program Files (x86)\\Quorvel\\Formats\\Молочные продукты\\box-format-60x40.fr3");
    TFAddConteyner::Values values;
    values.labelTemplate = path;
    editor.load(values);
    editor.show();
    QApplication::processEvents();
    QLineEdit* field = editor.form()->EEtiketka;
    // If the path were not wider than the field, the elision checks below would prove nothing.
    ASSERT_GT(field->fontMetrics().horizontalAdvance(path), field->width())
        << "the path fits the field anyway";

    const QString shown = ElidedPathField::shownText(*field);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("C:\\Pro"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("box-format-60x40.fr3"))) << shown.toStdString();
    // U+2026 is the horizontal ellipsis that joins the two ends.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(field->toolTip(), path);
    EXPECT_EQ(field->text(), path);
    EXPECT_EQ(editor.values().labelTemplate, path);

    // Choosing another template shows it the same way.
    editor.form()->sButton2->click();
    // Once sButton2 has run and no template is set, the tooltip is empty as well.
    EXPECT_EQ(field->toolTip(), QString());
}

} // namespace
