/*
 * Exercises the operators page and its password dialog against the fixture's database. It covers
 * rights set by role or by box being saved as masks, a new operator being created and selected,
 * the refusals on delete, and the password rules. The constructor builds a TFrameUsers on the main
 * window's page hosts. Tests pick an operator with RefreshUsersList, change widgets, press
 * sButtonOK or sButtonCancel, then read the stored record through db(). onPasswordDialog queues a
 * handler for the next TFChangePassword, so it must be called before the click that opens the
 * dialog. Shown messages collect in messages for checking.
 */
#include "AdminFixture.h"
#include "TypeKeys.h"
#include "admin/ReportList.h"
#include "admin/TFChangePassword.h"
#include "admin/TFrameUsers.h"
#include "data/MD5Hash.h"
#include "data/SqliteDatabase.h"
#include "ui_TFChangePassword.h"
#include "ui_TFrameUsers.h"
#include "widgets/TFConfirm.h"

#include <QApplication>
#include <QTest>

namespace {

class UsersPageTest : public AdminFixture {
protected:
    // OnCreateForm has to run before any form() widget is touched. Each test gets its own page.
    UsersPageTest() {
        page = std::make_unique<TFrameUsers>(main().pageHosts());
        page->OnCreateForm();
    }

    Ui::TFrameUsers& ui() const { return *page->form(); }
    // The row caption serves as the operator's id (NewOperatorIsSelected passes it to
    // GetUserParameters), while column 1 holds the login.
    QString selected() const { return ReportList::selectedCaption(ui().sListView1); }
    QString selectedLogin() const { return ReportList::selectedText(ui().sListView1, 1); }
    // The thirteen rights boxes. The grayed all-box sCheckBox1 is left out, so counts cover rights
    // only.
    QList<QCheckBox*> rightBoxes() const {
        return {ui().sCheckBoxFas,
                ui().sCheckBoxContList,
                ui().sCheckBoxGoodsInCont,
                ui().sCheckBoxOperationsList,
                ui().sCheckBoxOverview,
                ui().sCheckBoxDelGood,
                ui().sCheckBoxOpenClosedCont,
                ui().sCheckBoxGoodsList,
                ui().sCheckBoxOperList,
                ui().sCheckBoxContNameList,
                ui().sCheckBoxVesEdit,
                ui().sCheckBoxAllUsersCont,
                ui().sCheckBoxSettings};
    }
    // Each bool adds 0 or 1.
    int checkedCount() const {
        int n = 0;
        for (QCheckBox* box : rightBoxes())
            n += box->isChecked();
        return n;
    }
    bool buttonsEnabled() const {
        EXPECT_EQ(ui().sButtonOK->isEnabled(), ui().sButtonCancel->isEnabled());
        return ui().sButtonOK->isEnabled();
    }
    // A missing record falls back to a default-constructed UserRecord, so the comparison fails
    // instead of dereferencing an empty optional.
    QString storedRights(const QString& id) {
        return db().GetUserParameters(id).value_or(UserRecord()).rights;
    }
    // Gives the new record a login and every right, and returns the id as text, the form the page
    // and db() take.
    QString addOperator(const QString& login) {
        const QString id = QString::number(db().CreateNewUser());
        db().SetUserParams(id, login, UserRights::AllRights);
        return id;
    }
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so the
    // signal is raised by hand to make the page apply the role.
    void chooseRole(int index) {
        ui().sComboBoxStandartRoles->setCurrentIndex(index);
        ui().sComboBoxStandartRoles->activated(index);
    }
    // The password dialog: both fields typed, then "OK" (and "Отмена" when OK was refused).
    void onPasswordDialog(const QString& first, const QString& second) {
        onNextDialog<TFChangePassword>([this, first, second](TFChangePassword& dialog) {
            typeKeys(dialog.form()->sEdit1, first);
            typeKeys(dialog.form()->sEdit2, second);
            dialog.form()->sButton1->click();
            if (dialog.result() != QDialog::Accepted) {
                // Closing by the frame is refused too while the fields differ.
                dialog.reject();
                // Two messages: one for the mismatch on OK and one for the refused close.
                EXPECT_EQ(messages.texts.size(), 2);
                dialog.form()->sButton2->click();
            }
            // The handler's result, Accepted or Rejected, is what the page sees from the dialog.
            return dialog.result();
        });
    }

    std::unique_ptr<TFrameUsers> page;
};

// Each standard role, saved with OK, stores its own mask text, compared here exactly as stored.
// The buttons disable after each save, so the next role choice must re-enable them.
TEST_F(UsersPageTest, RolesAndBoxesGiveTheStoredMasks) {
    const QString id = addOperator(QStringLiteral("Петров"));
    page->RefreshUsersList(id.toLongLong());
    const struct {
        const char* name;
        int role;
        QString stored;
    } cases[] = {
        {"administrator", 0, QStringLiteral("32719")},
        {"packing operator", 1, QStringLiteral("195")},
        {"production manager", 2, QStringLiteral("23503")},
        {"accountant", 3, QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        chooseRole(c.role);
        EXPECT_EQ(ui().sComboBoxStandartRoles->currentIndex(), c.role) << c.name;
        EXPECT_TRUE(buttonsEnabled()) << c.name;
        ui().sButtonOK->click();
        EXPECT_EQ(storedRights(id), c.stored) << c.name;
        EXPECT_FALSE(buttonsEnabled()) << c.name;
    }
    // Clearing every box by hand and saving stores the mask as "0".
    for (QCheckBox* box : rightBoxes())
        box->setChecked(false);
    ui().sButtonOK->click();
    EXPECT_EQ(storedRights(id), QStringLiteral("0"));

    // The signed-in operator's new rights wait for the next sign-in.
    page->RefreshUsersList(1);
    chooseRole(3);
    ui().sButtonOK->click();
    EXPECT_EQ(storedRights(QStringLiteral("1")), QStringLiteral("7"));
    EXPECT_EQ(main().user.GlobalMask, UserRights::AllRights);
}

TEST_F(UsersPageTest, ABoxClickedAfterARoleClearsOnlyTheRoleName) {
    // Role 1 ticks four boxes. Ticking one more box afterwards blanks the role combo to index -1
    // but keeps the four role boxes, giving five.
    chooseRole(1);
    EXPECT_EQ(checkedCount(), 4);
    ui().sCheckBoxSettings->click();
    EXPECT_EQ(ui().sComboBoxStandartRoles->currentIndex(), -1);
    EXPECT_EQ(checkedCount(), 5);
    EXPECT_TRUE(ui().sCheckBoxFas->isChecked());
}

// Rights 7 tick three boxes, so the all-box starts partially checked. Clicks then go to Checked
// (13 boxes), Unchecked (0), and Checked again, not back to partial.
TEST_F(UsersPageTest, GrayedAllBoxChecksEverythingThenClearsEverything) {
    const QString id = addOperator(QStringLiteral("Сидоров"));
    db().SetUserParams(id, QStringLiteral("Сидоров"), 7);
    page->RefreshUsersList(id.toLongLong());
    EXPECT_EQ(ui().sCheckBox1->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(checkedCount(), 3);
    EXPECT_FALSE(buttonsEnabled());
    ui().sCheckBox1->click();
    EXPECT_EQ(ui().sCheckBox1->checkState(), Qt::Checked);
    EXPECT_EQ(checkedCount(), 13);
    ui().sCheckBox1->click();
    EXPECT_EQ(ui().sCheckBox1->checkState(), Qt::Unchecked);
    EXPECT_EQ(checkedCount(), 0);
    ui().sCheckBox1->click();
    EXPECT_EQ(checkedCount(), 13);

    // "Отменить" brings back the stored name and rights.
    ui().sEditName->setText(QStringLiteral("Другой"));
    ui().sButtonCancel->click();
    EXPECT_EQ(ui().sEditName->text(), QStringLiteral("Сидоров"));
    EXPECT_EQ(checkedCount(), 3);
    EXPECT_TRUE(ui().sCheckBoxOperationsList->isChecked());
    EXPECT_EQ(ui().sCheckBox1->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(buttonsEnabled());
    // A new edit after Cancel enables the buttons again, showing that change tracking still works
    // after the reload.
    ui().sEditName->setText(QStringLiteral("Другой"));
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(UsersPageTest, NewOperatorIsSelectedWithEveryRightAndRenamingResorts) {
    addOperator(QStringLiteral("Борисов"));
    page->RefreshUsersList(0);
    // New creates a record named "Новый оператор" with all 13 rights and selects it in the list.
    ui().ToolButtonNew->click();
    EXPECT_EQ(selectedLogin(), QStringLiteral("Новый оператор"));
    EXPECT_EQ(ui().sEditName->text(), QStringLiteral("Новый оператор"));
    EXPECT_EQ(checkedCount(), 13);
    const QString id = selected();

    // Saving a name sets both login and fullName. The list re-sorts by name while keeping the same
    // record selected.
    ui().sEditName->setText(QStringLiteral("Аверин"));
    ui().sButtonOK->click();
    EXPECT_EQ(selected(), id);
    EXPECT_EQ(ui().sListView1->currentRow(), 1); // Admin, Аверин, Борисов
    const UserRecord record = db().GetUserParameters(id).value_or(UserRecord());
    EXPECT_EQ(record.login, QStringLiteral("Аверин"));
    EXPECT_EQ(record.fullName, QStringLiteral("Аверин"));

    // Choosing another row loads it and drops unsaved changes.
    ui().sEditName->setText(QStringLiteral("Несохранённый"));
    // Selecting another row reloads the form from the database and disables the buttons, dropping
    // the unsaved name.
    ReportList::selectRow(ui().sListView1, 0);
    EXPECT_EQ(ui().sEditName->text(), QStringLiteral("Admin"));
    EXPECT_FALSE(buttonsEnabled());
}

TEST_F(UsersPageTest, DeletingRefusesOperatorOneAndOperatorsWithOperations) {
    const QString busy = addOperator(QStringLiteral("Занятый"));
    // busy is made the signed-in operator while one item is packed, so that operation is tied to
    // it. Operator 1 is signed in again afterwards.
    main().user.GlobalUserId = busy;
    packOne(QStringLiteral("1"));
    main().user.GlobalUserId = QStringLiteral("1");
    const QString spare = addOperator(QStringLiteral("Запасной"));

    page->RefreshUsersList(1);
    // Operator 1 is refused at once, before any confirmation dialog runs.
    ui().ToolButtonDel->click();
    EXPECT_EQ(messages.texts.last(),
              QStringLiteral("Удаление системного пользователя запрещено. Можно только изменить его имя!"));
    EXPECT_TRUE(messages.dialogsRun.isEmpty());

    page->RefreshUsersList(busy.toLongLong());
    // confirmNext queues the answer for the next confirmation. For busy the question is asked and
    // answered yes, and the delete is still refused because operations exist.
    confirmNext(true);
    ui().ToolButtonDel->click();
    EXPECT_EQ(main().FConfirm().question(), QStringLiteral("Действительно хотите удалить оператора?"));
    EXPECT_EQ(messages.texts.last(),
              QStringLiteral("Удалить оператора невозможно, так как существуют операции связанные с ним!"));
    EXPECT_EQ(messages.kinds, QStringList({QStringLiteral("error"), QStringLiteral("error")}));

    page->RefreshUsersList(spare.toLongLong());
    // Answering no keeps all three rows (Admin, busy, spare). Yes removes spare, selects row 0,
    // and adds no message, so the count stays at the earlier two.
    confirmNext(false);
    ui().ToolButtonDel->click();
    EXPECT_EQ(ui().sListView1->rowCount(), 3);
    confirmNext(true);
    ui().ToolButtonDel->click();
    EXPECT_EQ(ui().sListView1->rowCount(), 2);
    EXPECT_EQ(ui().sListView1->currentRow(), 0);
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST_F(UsersPageTest, PasswordsMustAgreeAndAnEmptyOneSignsTheOnlyOperatorInAutomatically) {
    // The fresh database signs operator 1 in automatically. Mismatched passwords change nothing,
    // matching ones store the password and end automatic sign-in, and an empty password brings
    // automatic sign-in back. sButton3 opens the dialog each time.
    onPasswordDialog(QStringLiteral("секрет"), QStringLiteral("секрта"));
    ui().sButton3->click();
    EXPECT_EQ(messages.texts.first(), QStringLiteral("Пароли не совпадают!"));
    EXPECT_TRUE(db().IsAutoLogin());

    onPasswordDialog(QStringLiteral("секрет"), QStringLiteral("секрет"));
    ui().sButton3->click();
    EXPECT_FALSE(db().IsAutoLogin());
    EXPECT_TRUE(db().isValidUser(QStringLiteral("Admin"), QStringLiteral("секрет")));

    onPasswordDialog(QString(), QString());
    ui().sButton3->click();
    const std::optional<UserLogin> only = db().IsAutoLogin();
    ASSERT_TRUE(only);
    EXPECT_EQ(only->id, QStringLiteral("1"));
}

// Accepting hands the password over through takePassword. Both fields are then emptied with no
// undo step left, and Cancel empties them too.
TEST_F(UsersPageTest, PasswordFieldsAreEmptiedWhenTheDialogCloses) {
    TFChangePassword dialog;
    typeKeys(dialog.form()->sEdit1, QStringLiteral("abc"));
    typeKeys(dialog.form()->sEdit2, QStringLiteral("abc"));
    dialog.form()->sButton1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.takePassword(), QStringLiteral("abc"));
    EXPECT_EQ(dialog.form()->sEdit1->text(), QString());
    EXPECT_EQ(dialog.form()->sEdit2->text(), QString());
    EXPECT_FALSE(dialog.form()->sEdit1->isUndoAvailable());

    typeKeys(dialog.form()->sEdit1, QStringLiteral("xyz"));
    dialog.form()->sButton2->click();
    EXPECT_EQ(dialog.form()->sEdit1->text(), QString());
}

// After "Пароли не совпадают!" Esc still closes the dialog, as "Отмена" does, and stores nothing.
TEST_F(UsersPageTest, EscClosesThePasswordDialogAfterAMismatch) {
    // The dialog must be shown and active so that the Escape key, sent to the focus widget,
    // reaches it.
    TFChangePassword dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    typeKeys(dialog.form()->sEdit1, QStringLiteral("abc"));
    typeKeys(dialog.form()->sEdit2, QStringLiteral("abd"));
    dialog.form()->sButton1->click();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Пароли не совпадают!")}));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isCancel);
    // The message count stays at one, so Esc closed the dialog without a second refusal.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(dialog.form()->sEdit1->text(), QString());
}

TEST_F(UsersPageTest, PasswordFieldsShowStars) {
    TFChangePassword dialog;
    // Each typed character shows as one star: six letters give six stars.
    for (QLineEdit* field : {dialog.form()->sEdit1, dialog.form()->sEdit2}) {
        typeKeys(field, QStringLiteral("пароль"));
        EXPECT_EQ(field->displayText(), QStringLiteral("******"));
    }
}

TEST_F(UsersPageTest, ALegacyDigestAsksForANewPassword) {
    const QString id = addOperator(QStringLiteral("Старый"));
    {
        // A second connection to the same file overwrites the stored digest directly. The block
        // closes it before the page reads the record.
        SqliteDatabase raw;
        raw.open(dir.filePath(QStringLiteral("packing.sl3")));
        raw.exec(QStringLiteral("UPDATE tblUsers SET fPass=? WHERE fId=?"),
                 {MD5Hex(QStringLiteral("Kestrelhawk") + QStringLiteral("1234")), id.toLongLong()});
    }
    page->RefreshUsersList(id.toLongLong());
    // The page flags such a digest with a visible label. A new password set through the dialog
    // hides it, and it stays hidden when operator 1 is shown.
    EXPECT_FALSE(ui().LabelLegacyPassword->isHidden());
    EXPECT_EQ(ui().LabelLegacyPassword->text(), QStringLiteral("пароль устаревшего вида — задайте новый"));
    onPasswordDialog(QStringLiteral("длинный пароль"), QStringLiteral("длинный пароль"));
    ui().sButton3->click();
    EXPECT_TRUE(ui().LabelLegacyPassword->isHidden());
    page->RefreshUsersList(1);
    EXPECT_TRUE(ui().LabelLegacyPassword->isHidden());
}

} // namespace
