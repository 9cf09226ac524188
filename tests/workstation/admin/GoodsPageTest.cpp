/*
 * Drives the goods catalogue page and its good card through scripted dialogs. The fixture builds a
 * goods page on the main window's page hosts, writes goods straight to the database and reads each
 * stored record back after an action. A test first queues a script with onCard or onNextDialog.
 * The script runs when the page opens its next TFGoodEdit card: it records the title, fills the
 * form and presses a button. Only then is the page action (new, copy, edit, delete) called, so
 * that order must hold. The assertions look at the selected list row, the stored fields and the
 * messages and dialogs the fixture records.
 */
#include "AdminFixture.h"
#include "TypeKeys.h"
#include "admin/ReportList.h"
#include "admin/TFGoodEdit.h"
#include "admin/TFrameGoods.h"
#include "data/DateSerial.h"
#include "data/GoodParameters.h"
#include "shell/LookBar.h"
#include "shell/TFrameBar_barpanel_nomenlat.h"
#include "ui_TFGoodEdit.h"
#include "ui_TFrameBar_barpanel_nomenlat.h"
#include "ui_TFrameGoods.h"
#include "widgets/TFConfirm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {

class GoodsPageTest : public AdminFixture {
protected:
    // The page is built and its list loaded before any test body runs, so every test starts on a
    // fresh page owned by the fixture.
    GoodsPageTest() {
        page = std::make_unique<TFrameGoods>(main().pageHosts());
        page->RefreshGoodList(0);
    }

    // Writes the good to the database directly, without a card, so its hidden values (second
    // label, second barcode type and template, numerator) are non-default ones that later checks
    // can follow. Refreshing the list with the new id makes it the selected row that copy, edit
    // and delete act on. The code is always "15", so any two goods added here share a code.
    QString addGood(const QString& name, const QString& weightCode = QStringLiteral("17")) {
        GoodParameters good;
        good.sName = name;
        good.sCode = QStringLiteral("15");
        good.sPrice = QStringLiteral("10.5");
        good.sDate = QStringLiteral("0");
        good.sEan13 = QStringLiteral("0");
        good.sShablonBarCode = QStringLiteral("23CCCCCWWWWW");
        good.sVesCode = weightCode;
        good.sEtiketka2 = QStringLiteral("sum.fr3");
        good.sEan132 = QStringLiteral("1");
        good.sShablonBarCode2 = QStringLiteral("*AAAA*");
        good.sANumType = QStringLiteral("2");
        good.sMemo10 = QStringLiteral("состав");
        // NewGoodParameters returns a numeric id, and it is turned to text because the list
        // captions compared by selected() hold ids as text.
        const QString id = QString::number(db().NewGoodParameters(good));
        page->RefreshGoodList(id.toLongLong());
        return id;
    }
    // The caption of the selected row is the record id, which is the form addGood returns.
    QString selected() const { return ReportList::selectedCaption(page->form()->sListView1); }
    // Column 1 of the list holds the good's name.
    QString selectedName() const { return ReportList::selectedText(page->form()->sListView1, 1); }
    // A missing record fails the test with its id attached and yields a default GoodParameters, so
    // later field comparisons still run and fail on their own.
    GoodParameters stored(const QString& id) {
        const std::optional<GoodParameters> good = db().GetGoodParameters(id);
        EXPECT_TRUE(good) << id.toStdString();
        return good.value_or(GoodParameters());
    }
    // The card is filled by script, then "Сохранить" or "Отмена" is pressed.
    void onCard(std::function<void(Ui::TFGoodEdit&)> fill, bool save = true) {
        // fill is captured by value because the script runs later, inside the page's call; the
        // card's result is what the page receives as the dialog outcome.
        onNextDialog<TFGoodEdit>([this, fill, save](TFGoodEdit& card) {
            // The titles are gathered so that tests can tell a new-good card from an edit card.
            captions << card.windowTitle();
            fill(*card.form());
            (save ? card.form()->ButtonOK : card.form()->ButtonCancel)->click();
            return card.result();
        });
    }

    std::unique_ptr<TFrameGoods> page;
    // Window titles of every scripted card, in the order the cards opened.
    QStringList captions;
};

TEST_F(GoodsPageTest, NewGoodIsSelectedWhenSavedAndNothingWhenCancelled) {
    onCard([](Ui::TFGoodEdit& ui) { ui.EName->setText(QStringLiteral("Сыр")); }, false);
    page->N1_NewClick();
    EXPECT_EQ(selected(), QString());

    // The card for a new good opens on the EAN 13 type with the default template, no fixed date
    // and the second barcode tab hidden.
    onCard([](Ui::TFGoodEdit& ui) {
        EXPECT_EQ(ui.EBarcodeShablon->currentText(), QStringLiteral("23CCCCCWWWWW"));
        EXPECT_EQ(ui.EEan13->currentIndex(), 0);
        EXPECT_FALSE(ui.CheckBoxDate->isChecked());
        EXPECT_FALSE(ui.EDate->isEnabled());
        EXPECT_EQ(ui.sPageBarCodes->currentIndex(), 0);
        EXPECT_FALSE(ui.sPageBarCodes->isTabVisible(1));
        ui.EName->setText(QStringLiteral("Сыр"));
        // "б" is a point key on a Russian layout, so the typed price becomes "45.9".
        typeKeys(ui.EPrice, QStringLiteral("45б9"));
    });
    page->N1_NewClick();
    // Both the cancelled card and the saved one carry the new-good title.
    EXPECT_EQ(captions, QStringList({QStringLiteral("Создание нового товара *"),
                                     QStringLiteral("Создание нового товара *")}));
    EXPECT_EQ(selectedName(), QStringLiteral("Сыр"));
    const GoodParameters good = stored(selected());
    EXPECT_EQ(good.sPrice, QStringLiteral("45.9"));
    EXPECT_EQ(good.sShablonBarCode, QStringLiteral("23CCCCCWWWWW"));
    // A new good's hidden values: summary template empty, type 0, "23CCCCCWWWWW", numerator 0.
    EXPECT_EQ(good.sEtiketka2, QString());
    EXPECT_EQ(good.sEan132, QStringLiteral("0"));
    EXPECT_EQ(good.sShablonBarCode2, QStringLiteral("23CCCCCWWWWW"));
    EXPECT_EQ(good.sANumType, QStringLiteral("0"));
    // The unchecked date is stored as a zero day and comes back from the real column as "0.0".
    EXPECT_EQ(good.sDate, QStringLiteral("0.0"));
}

TEST_F(GoodsPageTest, CopySelectsTheSourceWhenCancelledAndTheNewGoodWithoutScaleCodeWhenSaved) {
    const QString source = addGood(QStringLiteral("Масло"));
    // The cancelled copy already opens with the scale code emptied, and the source stays selected
    // afterwards.
    onCard([](Ui::TFGoodEdit& ui) { EXPECT_EQ(ui.EVesCode->text(), QString()); }, false);
    page->N4_CopyClick();
    EXPECT_EQ(selected(), source);

    onCard([](Ui::TFGoodEdit& ui) {
        EXPECT_EQ(ui.EName->text(), QStringLiteral("Масло"));
        EXPECT_EQ(ui.EVesCode->text(), QString());
        ui.EName->setText(QStringLiteral("Масло 2"));
        ui.EditCode->setText(QStringLiteral("16")); // the source's code stays the source's
    });
    page->N4_CopyClick();
    EXPECT_EQ(captions.last(), QStringLiteral("Создание нового товара *"));
    const QString copy = selected();
    EXPECT_NE(copy, source);
    EXPECT_EQ(selectedName(), QStringLiteral("Масло 2"));
    const GoodParameters good = stored(copy);
    // The copy's empty scale code field is stored as "0", while the source keeps its "17".
    EXPECT_EQ(good.sVesCode, QStringLiteral("0"));
    EXPECT_EQ(good.sCode, QStringLiteral("16"));
    EXPECT_EQ(good.sMemo10, QStringLiteral("состав"));
    // The hidden summary tab and numerator travel with the copy unchanged.
    EXPECT_EQ(good.sEtiketka2, QStringLiteral("sum.fr3"));
    EXPECT_EQ(good.sEan132, QStringLiteral("1"));
    EXPECT_EQ(good.sShablonBarCode2, QStringLiteral("*AAAA*"));
    EXPECT_EQ(good.sANumType, QStringLiteral("2"));
    EXPECT_EQ(stored(source).sVesCode, QStringLiteral("17"));
}

TEST_F(GoodsPageTest, EditKeepsHiddenValuesAndNeedsTheRightAndASelection) {
    const QString id = addGood(QStringLiteral("Колбаса"));
    onCard([](Ui::TFGoodEdit& ui) {
        EXPECT_EQ(ui.EVesCode->text(), QStringLiteral("17"));
        ui.EName->setText(QStringLiteral("Ветчина"));
    });
    page->N2_EditClick();
    EXPECT_EQ(captions.last(), QStringLiteral("Редактирование товара"));
    EXPECT_EQ(selected(), id);
    const GoodParameters good = stored(id);
    EXPECT_EQ(good.sName, QStringLiteral("Ветчина"));
    EXPECT_EQ(good.sVesCode, QStringLiteral("17"));
    EXPECT_EQ(good.sShablonBarCode2, QStringLiteral("*AAAA*"));
    EXPECT_EQ(good.sANumType, QStringLiteral("2"));

    // Without WriteGoods neither the page's edit nor the main window's EditGoodCard may open a
    // card. With the right back but the list refreshed with 0, the test relies on no row being
    // selected, so edit, copy and delete open nothing either. That leaves the first edit as the
    // only dialog run.
    main().user.GlobalMask = UserRights::AllRights & ~UserRights::WriteGoods;
    page->N2_EditClick();
    main().EditGoodCard(id);
    main().user.GlobalMask = UserRights::AllRights;
    page->RefreshGoodList(0);
    page->N2_EditClick();
    page->N4_CopyClick();
    page->N3_DelClick();
    EXPECT_EQ(messages.dialogsRun.size(), 1);
}

TEST_F(GoodsPageTest, EnterAndDoubleClickInTheListEditTheSelectedGood) {
    const QString id = addGood(QStringLiteral("Сметана"));
    QTableWidget* list = page->form()->sListView1;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The Enter event must come back accepted, which means the list handled it itself rather than
    // passing it on to its parent.
    QApplication::sendEvent(list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The signal is emitted directly on the current row, column 1, as a double click on the name
    // would.
    list->doubleClicked(list->model()->index(list->currentRow(), 1));
    // No script is queued here, so no title is recorded; the fixture still logs both cards by
    // class name, and the selection stays on the good.
    EXPECT_EQ(captions, QStringList());
    EXPECT_EQ(messages.dialogsRun, QStringList({QStringLiteral("TFGoodEdit"), QStringLiteral("TFGoodEdit")}));
    EXPECT_EQ(selected(), id);
}

TEST_F(GoodsPageTest, TheCardOpensFromThePackingPageToo) {
    const QString id = addGood(QStringLiteral("Фарш"));
    onCard([](Ui::TFGoodEdit& ui) {
        ui.ETara->clear();
        // The tare typed with a comma is stored with a point.
        typeKeys(ui.ETara, QStringLiteral("0,2"));
    });
    main().EditGoodCard(id);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Редактирование товара")});
    EXPECT_EQ(stored(id).sTara, QStringLiteral("0.2"));
}

TEST_F(GoodsPageTest, DeleteAsksAndRefusesAGoodWithOperations) {
    const QString packed = addGood(QStringLiteral("Упакованный"));
    // packOne gives this good an operation, which later blocks its deletion.
    packOne(packed);
    const QString spare = addGood(QStringLiteral("Лишний"));

    // Answering "no" to the confirmation must leave the selected good (spare, the last one added)
    // in place.
    confirmNext(false);
    page->N3_DelClick();
    EXPECT_EQ(main().FConfirm().question(), QStringLiteral("Действительно хотите удалить товар?"));
    EXPECT_EQ(stored(spare).sName, QStringLiteral("Лишний"));

    confirmNext(true);
    page->N3_DelClick();
    EXPECT_FALSE(db().GetGoodParameters(spare));
    EXPECT_EQ(selected(), QString());

    // Deleting spare left no selection, so the packed good is reselected before trying to delete
    // it.
    page->RefreshGoodList(packed.toLongLong());
    confirmNext(true);
    page->N3_DelClick();
    // The refusal is shown as an error, and the packed good stays selected.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral(
                                  "Удалить товар невозможно, так как существуют операции связанные с ним!")});
    EXPECT_EQ(messages.kinds, QStringList{QStringLiteral("error")});
    EXPECT_EQ(selected(), packed);
}

TEST_F(GoodsPageTest, Ean13TemplateMustHaveTwelveCharacters) {
    const struct {
        const char* name;
        int type;
        // false: the text is typed under the type the card opened with.
        bool typeChosen; // false: typed in the type the card opened with
        QString typed;
        bool saved;
    } cases[] = {
        {"EAN 13, 11", 0, true, QStringLiteral("23CCCCCWWWW"), false},
        {"EAN 13, 12", 0, true, QStringLiteral("23CCCCCWWWWW"), true},
        {"EAN 13, 13 cut to 12 by the type", 0, true, QStringLiteral("23CCCCCWWWWWW"), true},
        {"EAN 13 as opened, 13", 0, false, QStringLiteral("23CCCCCWWWWWW"), false},
        {"label, 11", 1, true, QStringLiteral("23CCCCCWWWW"), true},
        {"label, 13", 1, true, QStringLiteral("23CCCCCWWWWWW"), true},
    };
    for (const auto& c : cases) {
        messages.texts.clear();
        QString savedTemplate;
        onNextDialog<TFGoodEdit>([&](TFGoodEdit& card) {
            Ui::TFGoodEdit& ui = *card.form();
            ui.EName->setText(QString::fromLatin1(c.name));
            // The operator types in the label type's room, then picks the type; no limit holds before a
            // type is picked.
            if (c.typeChosen) {
                // activated is emitted by hand because setCurrentIndex alone fires only
                // currentIndexChanged, and the card applies a type's limit when it is picked.
                // Picking the label type first lets 13 characters be typed; switching back to EAN
                // 13 afterwards cuts them to 12.
                ui.EEan13->setCurrentIndex(1);
                ui.EEan13->activated(1);
            }
            ui.EBarcodeShablon->lineEdit()->clear();
            typeKeys(ui.EBarcodeShablon->lineEdit(), c.typed);
            if (c.typeChosen) {
                ui.EEan13->setCurrentIndex(c.type);
                ui.EEan13->activated(c.type);
            }
            ui.ButtonOK->click();
            // A refused template paints the field's base colour this light red, so a saved case
            // must leave it uncoloured.
            const bool red =
                ui.EBarcodeShablon->lineEdit()->palette().color(QPalette::Base) == QColor(0xFA, 0xB4, 0xB4);
            EXPECT_EQ(red, !c.saved) << c.name;
            savedTemplate = ui.EBarcodeShablon->currentText();
            // A refused card stays open, so it is cancelled here to let the page's call return.
            if (!c.saved)
                ui.ButtonCancel->click();
            return card.result();
        });
        page->N1_NewClick();
        EXPECT_EQ(messages.texts.isEmpty(), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(selectedName(), QString::fromLatin1(c.name)) << c.name;
            // Only the EAN 13 case cuts the text: "23CCCCCWWWWWW" is stored as "23CCCCCWWWWW". The
            // "as opened" case never picks a type, so the cut does not happen and its 13
            // characters are refused.
            EXPECT_EQ(stored(selected()).sShablonBarCode, c.type == 0 ? c.typed.left(12) : c.typed) << c.name;
        } else {
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Штрих код должен содержать 12 символов!")});
            EXPECT_EQ(selected(), QString()) << c.name;
        }
    }
}

TEST_F(GoodsPageTest, LabelTemplateInsideFormatsIsABareName) {
    const QString id = addGood(QStringLiteral("Хлеб"));
    // names holds the answers queued for the file dialogs, one per Button1 click.
    fileDialogs.names = {formatsDir() + QStringLiteral("/item.fr3")};
    onCard([](Ui::TFGoodEdit& ui) { ui.Button1->click(); });
    page->N2_EditClick();
    // A file inside the formats folder is stored by its bare name; the dialog opens on that folder
    // with the label filter.
    EXPECT_EQ(stored(id).sEtiketka, QStringLiteral("item.fr3"));
    EXPECT_EQ(fileDialogs.startDirs, QStringList{formatsDir()});
    EXPECT_EQ(fileDialogs.filters, QStringList{QStringLiteral("Файлы этикеток (*.fr3)")});

    const QString outside = dir.filePath(QStringLiteral("other/item.fr3"));
    fileDialogs.names = {outside};
    onCard([](Ui::TFGoodEdit& ui) { ui.Button1->click(); });
    page->N2_EditClick();
    // A file outside the formats folder keeps its full path.
    EXPECT_EQ(stored(id).sEtiketka, outside);

    // Cancelling the dialog keeps the field; "X" empties it.
    onCard([](Ui::TFGoodEdit& ui) {
        // names is empty by now, so this click is a cancelled dialog.
        ui.Button1->click();
        EXPECT_FALSE(ui.EEtiketka->text().isEmpty());
        ui.sButton2->click();
    });
    page->N2_EditClick();
    EXPECT_EQ(stored(id).sEtiketka, QString());
}

TEST_F(GoodsPageTest, FixedPackingDateRoundTripsAndZeroMeansNone) {
    const QString id = addGood(QStringLiteral("Творог"));
    onCard([](Ui::TFGoodEdit& ui) {
        EXPECT_FALSE(ui.CheckBoxDate->isChecked());
        EXPECT_FALSE(ui.EDate->isEnabled());
        // The unchecked field shows the zero day of the stored day count.
        EXPECT_EQ(ui.EDate->date(), QDate(1899, 12, 30));
        ui.CheckBoxDate->click();
        EXPECT_TRUE(ui.EDate->isEnabled());
        ui.EDate->setDate(QDate(2024, 3, 15));
    });
    page->N2_EditClick();
    // The picked day is stored as its day count from that zero, here 45366.
    EXPECT_EQ(stored(id).sDate.toDouble(), 45366.0);

    onCard([](Ui::TFGoodEdit& ui) {
        EXPECT_TRUE(ui.CheckBoxDate->isChecked());
        EXPECT_EQ(ui.EDate->date(), QDate(2024, 3, 15));
        ui.CheckBoxDate->click();
    });
    page->N2_EditClick();
    // Unchecking stores 0, the value that means no fixed date.
    EXPECT_EQ(stored(id).sDate.toDouble(), 0.0);
}

// The real column gives "7.0" back for a typed 7: the card shows whole days, so a digit typed after it
// makes 75 days and never 7.05 (an expiry date in January 1900).
TEST_F(GoodsPageTest, ShelfLifeShowsAndTakesWholeDays) {
    const QString id = addGood(QStringLiteral("Йогурт"));
    onCard([](Ui::TFGoodEdit& ui) {
        ui.EExpire->clear();
        // In this whole-day field the comma is dropped rather than turned into a point, so "7,5"
        // becomes "75".
        typeKeys(ui.EExpire, QStringLiteral("7,5"));
        EXPECT_EQ(ui.EExpire->text(), QStringLiteral("75"));
        ui.EExpire->setText(QStringLiteral("7"));
    });
    page->N2_EditClick();
    EXPECT_EQ(stored(id).sExpire, QStringLiteral("7.0"));

    onCard([](Ui::TFGoodEdit& ui) {
        // The stored "7.0" is shown as "7", so a digit typed at its end gives 75 days, stored as
        // "75.0".
        EXPECT_EQ(ui.EExpire->text(), QStringLiteral("7"));
        ui.EExpire->end(false);
        typeKeys(ui.EExpire, QStringLiteral("5"));
    });
    page->N2_EditClick();
    EXPECT_EQ(stored(id).sExpire, QStringLiteral("75.0"));

    // A fraction stored by another workstation stays as it is, unless it is edited.
    db().UpdateGoodParameters(id, [&] {
        GoodParameters good = stored(id);
        good.sExpire = QStringLiteral("1.5");
        return good;
    }());
    onCard([](Ui::TFGoodEdit& ui) { EXPECT_EQ(ui.EExpire->text(), QStringLiteral("1.5")); });
    page->N2_EditClick();
    EXPECT_EQ(stored(id).sExpire, QStringLiteral("1.5"));
    onCard([](Ui::TFGoodEdit& ui) {
        // Appending 7 gives "1.57", an edited fraction, so the save is refused with the whole-days
        // message and "1.5" stays stored.
        ui.EExpire->end(false);
        typeKeys(ui.EExpire, QStringLiteral("7"));
    });
    page->N2_EditClick();
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Срок годности указывается в целых днях."));
    EXPECT_EQ(stored(id).sExpire, QStringLiteral("1.5"));
}

// A code is what tells goods apart in their barcodes: a copy that keeps its source's code, or a good
// given another's, is refused by name and stays open; an old pair of one code may still be edited.
TEST_F(GoodsPageTest, ACodeAnotherGoodHasIsRefusedWithThatGoodNamed) {
    const QString source = addGood(QStringLiteral("Масло")); // code 15
    // The row count is taken before the copy, to show exactly one good is added.
    const int goods = page->form()->sListView1->rowCount();
    const QString refusal =
        QStringLiteral(
            "Код «15» уже есть у товара №%1 «Масло»: у двух товаров были бы одинаковые штрих-коды. "
            "Задайте другой код.")
            .arg(source);
    bool codeFocused = false;
    // The first OK keeps the source's code "15": the card stays open with its result still 0 and
    // the focus on the code field. Code "16" then lets the second OK save.
    onNextDialog<TFGoodEdit>([&](TFGoodEdit& card) {
        card.form()->EName->setText(QStringLiteral("Масло 2"));
        card.form()->ButtonOK->click();
        codeFocused = card.focusWidget() == card.form()->EditCode;
        EXPECT_EQ(card.result(), 0); // still open
        card.form()->EditCode->setText(QStringLiteral("16"));
        card.form()->ButtonOK->click();
        return card.result();
    });
    page->N4_CopyClick();
    EXPECT_EQ(messages.texts, QStringList{refusal});
    EXPECT_TRUE(codeFocused);
    EXPECT_EQ(page->form()->sListView1->rowCount(), goods + 1);
    EXPECT_EQ(stored(selected()).sCode, QStringLiteral("16"));

    // A new good typed with the code, and an edit that gives another good's code, alike.
    onCard([](Ui::TFGoodEdit& ui) {
        ui.EName->setText(QStringLiteral("Сыр"));
        ui.EditCode->setText(QStringLiteral("15"));
    });
    page->N1_NewClick();
    EXPECT_EQ(messages.texts.value(1), refusal);
    EXPECT_EQ(page->form()->sListView1->rowCount(), goods + 1);

    // Two goods that share a code from before keep it while anything else of theirs is edited.
    const QString twin = addGood(QStringLiteral("Масло близнец"));
    onCard([](Ui::TFGoodEdit& ui) { ui.EName->setText(QStringLiteral("Масло весовое")); });
    page->N2_EditClick();
    // No third message: editing the name of a good whose code an older good already has is let
    // through.
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(stored(twin).sName, QStringLiteral("Масло весовое"));
}

// Esc (and the window's close button) on an edited card asks: "Да" saves, "Нет" drops the edits,
// "Отмена" goes back to the card; an untouched card closes without a word, and "Отмена" drops at once.
TEST_F(GoodsPageTest, EscapeOnAnEditedCardAsksBeforeDroppingTheEdits) {
    const QString id = addGood(QStringLiteral("Кефир"));
    // Esc is sent to the card itself, as a key press on the open window would be.
    const auto escape = [](TFGoodEdit& card) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&card, &key);
    };
    const struct {
        const char* name;
        bool edit;
        std::optional<Messages::Choice> answer; // none: no question is expected
        bool stillOpen;
        QString storedName;
    } cases[] = {
        {"untouched", false, std::nullopt, false, QStringLiteral("Кефир")},
        {"back to the card", true, Messages::Choice::Cancel, true, QStringLiteral("Кефир")},
        {"dropped", true, Messages::Choice::No, false, QStringLiteral("Кефир")},
        {"saved", true, Messages::Choice::Yes, false, QStringLiteral("Кефир 1%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.texts.clear();
        // The queued choice is the answer given to the card's question.
        if (c.answer)
            messages.choices = {*c.answer};
        bool open = true;
        onNextDialog<TFGoodEdit>([&](TFGoodEdit& card) {
            // The card is shown so that isVisible afterwards tells whether Esc closed it.
            card.show();
            if (c.edit)
                card.form()->EName->setText(QStringLiteral("Кефир 1%"));
            escape(card);
            open = card.isVisible();
            // The card is hidden in every case so that the page's call returns.
            card.hide();
            return card.result();
        });
        // The good is reselected before each edit.
        page->RefreshGoodList(id.toLongLong());
        page->N2_EditClick();
        // A question is asked only when the card was edited.
        EXPECT_EQ(messages.texts.size(), c.answer ? 1 : 0);
        EXPECT_EQ(open, c.stillOpen);
        EXPECT_EQ(stored(id).sName, c.storedName);
    }

    messages.texts.clear();
    // The Cancel button drops the edit at once, with no question, so the name saved in the "saved"
    // case stays.
    onCard([](Ui::TFGoodEdit& ui) { ui.EName->setText(QStringLiteral("Кефир 2,5%")); }, false);
    page->N2_EditClick();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(stored(id).sName, QStringLiteral("Кефир 1%"));
}

// A text the packing page would refuse in its own field is refused on the card with the same words, and
// nothing of the card is stored: a malformed price in a real column fails every later press.
TEST_F(GoodsPageTest, MalformedNumbersAreRefusedByNameAndNothingIsStored) {
    const QString id = addGood(QStringLiteral("Сыр"));
    const struct {
        const char* name;
        // A pointer to member picks which line edit of the form gets the text, so one loop covers
        // price, tare and scale code.
        QLineEdit* Ui::TFGoodEdit::*field;
        QString pasted;
        QString refusal;
    } cases[] = {
        {"two points", &Ui::TFGoodEdit::EPrice, QStringLiteral("12.5.7"),
         QStringLiteral("Неверное число в поле «Цена»")},
        {"exponent and unit", &Ui::TFGoodEdit::ETara, QStringLiteral("1e3 кг"),
         QStringLiteral("Неверное число в поле «Тара»")},
        {"signed exponent", &Ui::TFGoodEdit::EPrice, QStringLiteral("2,5e-3"),
         QStringLiteral("Неверное число в поле «Цена»")},
        {"negative price", &Ui::TFGoodEdit::EPrice, QStringLiteral("-1.5"),
         QStringLiteral("Неверное число в поле «Цена»")},
        {"tare beyond any scale", &Ui::TFGoodEdit::ETara, QStringLiteral("100000"),
         QStringLiteral("Неверное число в поле «Тара»: допустимо не более 99999.999")},
        {"scale code with a point", &Ui::TFGoodEdit::EVesCode, QStringLiteral("1.5"),
         QStringLiteral("Неверное число в поле «Код на весах»")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool refusedFieldFocused = false;
        onNextDialog<TFGoodEdit>([&](TFGoodEdit& card) {
            Ui::TFGoodEdit& ui = *card.form();
            ui.EName->setText(QStringLiteral("Сыр новый"));
            (ui.*c.field)->selectAll();
            (ui.*c.field)->insert(c.pasted);
            ui.ButtonOK->click();
            // The focus must land on the field that was refused.
            refusedFieldFocused = card.focusWidget() == ui.*c.field;
            return card.result();
        });
        page->N2_EditClick();
        // value() yields an empty string when no message came, so the comparison fails instead of
        // reading past the end.
        EXPECT_EQ(messages.texts.value(messages.texts.size() - 1), c.refusal);
        EXPECT_TRUE(refusedFieldFocused);
        const GoodParameters good = stored(id);
        // The changed name is not stored either: one refused number keeps the whole card from
        // being saved.
        EXPECT_EQ(good.sName, QStringLiteral("Сыр"));
        EXPECT_EQ(good.sPrice, QStringLiteral("10.5"));
    }
}

// Three quarters of the designed 769 by 527, widened or heightened only where the controls need it to
// show their texts whole; always within an 800x480 screen with its title bar.
TEST_F(GoodsPageTest, SmallScreenShowsTheCardAtThreeQuarters) {
    // The flag is set between the two constructions, so only the second card is built for the
    // small screen; its size is fixed when it is built.
    TFGoodEdit normal(main().pageHosts(), &main());
    main().config.isEkran800480 = true;
    TFGoodEdit small(main().pageHosts(), &main());
    EXPECT_GE(normal.width(), 769);
    EXPECT_GE(normal.height(), 527);
    // Integer division gives 576 by 395 as the three-quarter floor.
    EXPECT_GE(small.width(), 769 * 3 / 4);
    EXPECT_GE(small.height(), 527 * 3 / 4);
    EXPECT_LT(small.width(), normal.width());
    // 440 keeps the card's height within the 480 screen lines, with room left for the title bar.
    EXPECT_LE(small.height(), 440);
    EXPECT_EQ(small.form()->EName->font().pointSizeF(), normal.form()->EName->font().pointSizeF() * 3 / 4);
}

// Opened from the navigation bar, the page gives its list the focus, so Ins, F2, F9 and Shift+Del work
// without a click on the list first.
TEST_F(GoodsPageTest, OpenedFromTheNavigationBarTheListTakesTheKeys) {
    addGood(QStringLiteral("Сыр"));
    // The window is shown and made active because focus is tracked only in an active window.
    main().show();
    QApplication::setActiveWindow(&main());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    // Section 1 of the navigation bar holds the frame with the goods button.
    main().navigationBar()->openSection(1);
    auto* books = qobject_cast<TFrameBar_barpanel_nomenlat*>(main().navigationBar()->sectionFrame(1));
    ASSERT_NE(books, nullptr);
    QTest::mouseClick(books->form()->ButtonGoods, Qt::LeftButton);
    auto* goods = qobject_cast<TFrameGoods*>(main().currentPage());
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), goods->form()->sListView1);

    // An empty script that cancels, so the card only has to open.
    onCard([](Ui::TFGoodEdit&) {}, false);
    // Insert goes to whichever widget holds the focus, or to the main window if none does.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &main();
    QTest::keyClick(focused, Qt::Key_Insert);
    EXPECT_EQ(messages.dialogsRun, QStringList({"TFGoodEdit"}));
    main().hide();
}

} // namespace
