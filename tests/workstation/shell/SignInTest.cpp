/*
 * Drives the password dialog TFPasw in two ways: directly, on a database opened from a file the
 * fixture made, and through start(), where settings.ini's PathToDB points the workstation at the
 * database and a queued script fills the dialog. The messages fixture records every message text,
 * its kind and the dialogs run, so tests can count refusals and check their exact wording. The
 * tests cover initial focus, masked echo, replacing a wrong password, old-style digests, ending
 * the program after five wrong passwords, the wait that outlasts a restart, controls tied to
 * rights, and change of operator, which resets packing state and pages.
 */
#include "ShellFixture.h"
#include "TypeKeys.h"

#include "data/IniFile.h"
#include "data/MD5Hash.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "shell/TFPasw.h"
#include "ui_TFMain.h"
#include "ui_TFPasw.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using SignInTest = ShellFixture;

// Each refused password shows this text, so a run of refusals compares against a list of copies.
const QString WrongPassword = QStringLiteral("Ошибка при вводе пароля!");
// The rights mask for operators expected to reach the COM port list; Olga's mask of 64 alone
// leaves that list disabled.
constexpr qint32 PackingAndScales = 64 | 4096;

TEST_F(SignInTest, FocusStartsInThePasswordOnlyWhenThereIsOneOperator) {
    const struct {
        const char* name;
        std::vector<Operator> extra;
        const char* focused;
    } cases[] = {
        {"one operator", {}, "EdirPassw"},
        {"two operators", {{QStringLiteral("Ivan"), QStringLiteral("x"), 64}}, "PassEdit"},
    };
    for (const auto& c : cases) {
        // Each case builds its own file, named after the case, so the one-operator database never
        // holds the other case's operator.
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".sl3"));
        makeDatabase(file, c.extra, QStringLiteral("admin-secret"));
        TTSqlBD db;
        db.OpenBD(file);
        TFPasw pasw(db);
        EXPECT_EQ(pasw.windowTitle(), QStringLiteral("Пароль"));
        // Admin is preselected in both cases; only the focus depends on how many operators exist.
        EXPECT_EQ(pasw.form()->PassEdit->currentText(), QStringLiteral("Admin")) << c.name;
        ASSERT_NE(pasw.focusWidget(), nullptr) << c.name;
        EXPECT_EQ(pasw.focusWidget()->objectName(), QString::fromLatin1(c.focused)) << c.name;
    }
}

// The password shows as "*", as in the change-password dialog, not as the style's bullets.
TEST_F(SignInTest, ThePasswordShowsAsStars) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {}, QStringLiteral("admin-secret"));
    TTSqlBD db;
    db.OpenBD(file);
    TFPasw pasw(db);
    typeKeys(pasw.form()->EdirPassw, QStringLiteral("пароль1"));
    EXPECT_EQ(pasw.form()->EdirPassw->text(), QStringLiteral("пароль1"));
    // Seven typed characters give seven stars, whatever echo bullets the style would draw.
    EXPECT_EQ(pasw.form()->EdirPassw->displayText(), QStringLiteral("*******"));
}

TEST_F(SignInTest, FourWrongPasswordsThenTheRightOneSignIn) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Ivan"), QStringLiteral("secret123"), PackingAndScales}});
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    // signIn keeps going after four errors because it stops only at more than four, so "secret123"
    // is still typed on the fifth press.
    messages.dialogScripts.push_back(signIn(QStringLiteral("Ivan"), {"a", "b", "c", "d", "secret123"}));
    TFMain& main = start();
    EXPECT_EQ(messages.dialogsRun, QStringList{"TFPasw"});
    // Only the four wrong presses produce messages, each of kind "error"; the right one shows
    // none.
    EXPECT_EQ(messages.texts, QStringList(4, WrongPassword));
    EXPECT_EQ(messages.kinds, QStringList(4, QStringLiteral("error")));
    EXPECT_FALSE(main.programEnded());
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Ivan"));
    EXPECT_EQ(main.user.GlobalMask, PackingAndScales);
    EXPECT_TRUE(main.statusPanel(3)->text().startsWith(QStringLiteral("Ivan (")));
    EXPECT_TRUE(main.statusPanel(3)->text().endsWith(QLatin1Char(')')));
    EXPECT_TRUE(main.form()->sComboBoxCOMPort->isEnabled());
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Packing);
}

TEST_F(SignInTest, TypingAfterAWrongPasswordReplacesIt) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Ivan"), QStringLiteral("secret123"), PackingAndScales}});
    TTSqlBD db;
    db.OpenBD(file);
    TFPasw pasw(db);
    // The dialog is shown and the field focused so the key clicks act as an operator's typing,
    // including replacing a selection.
    pasw.show();
    pasw.form()->PassEdit->setCurrentText(QStringLiteral("Ivan"));
    QLineEdit* field = pasw.form()->EdirPassw;
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("secret12"));
    pasw.form()->Button1->click();
    EXPECT_EQ(messages.texts, QStringList{WrongPassword});
    // After a refusal the wrong text is left selected, so the next key clicks replace it instead
    // of appending, and the field then holds exactly "secret123".
    EXPECT_EQ(field->selectedText(), QStringLiteral("secret12"));
    QTest::keyClicks(field, QStringLiteral("secret123"));
    pasw.form()->Button1->click();
    EXPECT_TRUE(pasw.Enter);
    // The test expects 2 after one wrong press and one right press.
    EXPECT_EQ(pasw.CountError, 2);
    // After a successful sign-in the second button reads "Закрыть".
    EXPECT_EQ(pasw.form()->Button2->text(), QStringLiteral("Закрыть"));
}

TEST_F(SignInTest, AnOperatorWithAnOldStyleDigestIsToldToSetANewPassword) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Ivan"), QStringLiteral("x"), PackingAndScales}});
    {
        SqliteDatabase db;
        db.open(file);
        // Ivan's stored password becomes an MD5 hex digest of a fixed prefix followed by "secret",
        // so signing in with "secret" has to match that old form.
        db.exec("UPDATE tblUsers SET fPass = ? WHERE fLogin = 'Ivan'",
                {MD5Hex(QStringLiteral("Kestrelhawk") + QStringLiteral("secret"))});
    }
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    messages.dialogScripts.push_back(signIn(QStringLiteral("Ivan"), {"secret"}));
    TFMain& main = start();
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Ivan"));
    QLabel* status = main.statusPanel(3);
    const QStringList lines = status->text().split(QLatin1Char('\n'));
    // The status panel holds the operator line followed by the note about the outdated password.
    ASSERT_EQ(lines.size(), 2) << status->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ivan (")));
    EXPECT_EQ(lines[1], QStringLiteral("пароль устаревшего вида — задайте новый"));
    // Each line is measured against the panel width, so neither the name nor the note is cut off.
    for (const QString& line : lines)
        EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->width())
            << "the whole note is readable";
}

TEST_F(SignInTest, FiveWrongPasswordsOrCancelEndTheProgram) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Ivan"), QStringLiteral("secret123"), PackingAndScales}});
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    const struct {
        const char* name;
        ScriptedMessages::DialogScript script;
        int errors;
    } cases[] = {
        {"five wrong", signIn(QStringLiteral("Ivan"), {"a", "b", "c", "d", "e", "secret123"}), 5},
        {"cancel",
         [](QDialog& dialog) {
             // Cancel closes the dialog without any message, so this case expects zero texts.
             static_cast<TFPasw&>(dialog).form()->Button2->click();
             return dialog.result();
         },
         0},
    };
    for (const auto& c : cases) {
        // Texts are cleared so each case counts only its own messages.
        messages.texts.clear();
        messages.dialogScripts.push_back(c.script);
        TFMain& main = start();
        EXPECT_TRUE(main.programEnded()) << c.name;
        EXPECT_FALSE(main.user.signedIn()) << c.name;
        EXPECT_EQ(main.currentPage(), nullptr) << c.name;
        EXPECT_EQ(messages.texts.size(), c.errors) << c.name;
        // Resetting ends this workstation so the next start() builds a fresh one.
        workstation.reset();
    }
}

// Ending the program does not end the wait: started again at once, even the right password is refused
// until the wait is over, and refusals while waiting do not count towards ending the program again.
TEST_F(SignInTest, FiveWrongPasswordsMakeTheOperatorWaitAfterARestart) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Ivan"), QStringLiteral("secret123"), PackingAndScales}});
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    messages.dialogScripts.push_back(signIn(QStringLiteral("Ivan"), {"a", "b", "c", "d", "e"}));
    ASSERT_TRUE(start().programEnded());
    // The fifth refusal adds the wait to the usual text.
    EXPECT_EQ(messages.texts.last(), WrongPassword + QStringLiteral("\nСледующая попытка — через 15 с."));
    // Destroying the workstation stands for ending the program; the next start() is the restart.
    workstation.reset();

    messages.texts.clear();
    // -1 values show whether the script ran at all.
    int counted = -1;
    int closedWith = -1;
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        auto& pasw = static_cast<TFPasw&>(dialog);
        pasw.form()->PassEdit->setCurrentText(QStringLiteral("Ivan"));
        pasw.form()->EdirPassw->setText(QStringLiteral("secret123"));
        // Six presses with the right password, each refused while the wait lasts, give the six
        // messages checked below.
        for (int press = 0; press < 6; ++press)
            pasw.form()->Button1->click();
        counted = pasw.CountError;
        closedWith = pasw.result();
        return pasw.result();
    });
    TFMain& again = start();
    EXPECT_FALSE(again.user.signedIn());
    ASSERT_EQ(messages.texts.size(), 6);
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral(
        "Вход оператора «Ivan» временно закрыт после 5 неверных паролей подряд.\nПовторите через ")))
        << messages.texts.first().toStdString();
    // Refusals during the wait leave CountError at 0, so they cannot bring the five-error end
    // again.
    EXPECT_EQ(counted, 0) << "no password was tried";
    EXPECT_EQ(closedWith, 0) << "the dialog stays open for the operator to wait";
}

TEST_F(SignInTest, OperatorWithoutScaleRightCannotChangeTheScale) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Olga"), QStringLiteral("pw"), 64}});
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    messages.dialogScripts.push_back(signIn(QStringLiteral("Olga"), {"pw"}));
    TFMain& main = start();
    ASSERT_TRUE(main.user.signedIn());
    EXPECT_FALSE(main.form()->sComboBoxVesType->isEnabled());
    EXPECT_FALSE(main.form()->sComboBoxCOMPort->isEnabled());
    // The gross/net list opens only while the scale type may be changed.
    main.openWeightKindList();
    EXPECT_FALSE(main.form()->ComboBoxIsGross->isVisibleTo(&main));
}

TEST_F(SignInTest, ChangeOfOperatorSignsTheNewOneInAndStartsAfresh) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file, {{QStringLiteral("Olga"), QStringLiteral("pw"), 64 | 512}});
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    // Admin signs in with an empty password, since makeDatabase was given no admin password here.
    messages.dialogScripts.push_back(signIn(QStringLiteral("Admin"), {""}));
    TFMain& main = start();
    ASSERT_EQ(main.user.GlobalUserLogin, QStringLiteral("Admin"));
    // A container is marked open so the test can check that the change of operator clears it.
    main.packing.ConteinerID = 12;
    main.packing.ConteinerOpened = true;
    // Opening goods makes "goods1" the current page when the operator changes.
    main.OpenPage(PageKind::Goods);

    messages.dialogScripts.push_back(signIn(QStringLiteral("Olga"), {"pw"}));
    // The lock action runs the queued Olga script in a new password dialog.
    main.form()->N9LockUser->trigger();
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Olga"));
    EXPECT_EQ(main.user.GlobalMask, 64 | 512);
    EXPECT_EQ(main.packing.ConteinerID, 0);
    EXPECT_FALSE(main.packing.ConteinerOpened);
    // The goods page went without a close notification; the packing page came back.
    EXPECT_TRUE(pageLog.contains(QStringLiteral("destroy goods1")));
    // The goods page is destroyed without the close notification FakePage would have logged.
    EXPECT_FALSE(pageLog.contains(QStringLiteral("close goods1")));
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Packing);
}

} // namespace
