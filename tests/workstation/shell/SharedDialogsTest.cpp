#include "ScriptedMessages.h"
#include "shell/QtTranslations.h"
#include "shell/TFConfirm.h"
#include "shell/TFormConfirmCreateNewE.h"
#include "ui_TFConfirm.h"
#include "ui_TFormConfirmCreateNewE.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Both questions beep and start on the "no" button, so a stray Enter never confirms.
TEST(SharedDialogsTest, ConfirmationsBeepStartOnNoAndAnswerByTheirButtons) {
    ScriptedMessages messages;
    TFConfirm confirm;
    EXPECT_EQ(confirm.windowTitle(), QStringLiteral("Внимание!!!"));
    EXPECT_EQ(confirm.question(), QStringLiteral("Действительно хотите удалить товар?"));
    EXPECT_EQ(confirm.form()->ButtonYes->text(), QStringLiteral("ДА"));
    EXPECT_EQ(confirm.form()->ButtonNo->text(), QStringLiteral("НЕТ"));
    confirm.setQuestion(QStringLiteral("Действительно хотите удалить оператора?"));

    QString focusedWhenShown;
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        focusedWhenShown = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        confirm.form()->ButtonYes->click();
        return dialog.result();
    });
    EXPECT_TRUE(confirm.ask());
    EXPECT_EQ(focusedWhenShown, QStringLiteral("ButtonNo"));
    EXPECT_EQ(messages.beeps, 1);
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        confirm.form()->ButtonNo->click();
        return dialog.result();
    });
    EXPECT_FALSE(confirm.ask());
    EXPECT_FALSE(confirm.ask()); // closed by its frame or Escape

    TFormConfirmCreateNewE createNew;
    EXPECT_EQ(createNew.windowTitle(), QStringLiteral("Создать новую "));
    EXPECT_EQ(createNew.form()->Label2->text(), QStringLiteral("Создать новый товар?"));
    EXPECT_TRUE(createNew.form()->Label2->font().bold());
    messages.dialogScripts.push_back([&](QDialog& dialog) {
        focusedWhenShown = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        createNew.form()->CheckBoxNotShow->setChecked(true);
        createNew.form()->ButtonYes->click();
        return dialog.result();
    });
    EXPECT_TRUE(createNew.ask());
    EXPECT_EQ(focusedWhenShown, QStringLiteral("ButtonNo"));
    EXPECT_EQ(messages.beeps, 4);
    EXPECT_TRUE(createNew.notShowAgain());
}

} // namespace

namespace {

// Standard dialogs come from Qt itself; their buttons and file-dialog captions speak Russian too.
TEST(SharedDialogsTest, QtsOwnDialogTextsAreRussian) {
    QTranslator* translator = installQtRussianTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's Russian translations are not installed";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Without the mnemonic marks.
    const auto shown = [](QAbstractButton* button) {
        return button->text().remove(QLatin1Char('&'));
    };
    EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("Да"));
    EXPECT_EQ(shown(box.button(QMessageBox::Cancel)), QStringLiteral("Отмена"));
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Cancel)), QStringLiteral("Отмена"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
