#include "ScriptedMessages.h"
#include "shell/RussianInterface.h"
#include "station/DisplayFormats.h"
#include "ui_TFConfirm.h"
#include "ui_TFormConfirmCreateNewE.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdio>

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
    // The file type of a folder, which Qt's translation lacks.
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Папка"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// The locale is Russian whatever the environment: this test program starts as the workstation does
// (main.cpp), and runs itself once more in an English environment to look. Qt's standard dialogs take
// month names and file types from the default locale and file sizes and dates from the system one.
TEST(SharedDialogsTest, TheLocaleIsRussianWhateverTheEnvironment) {
    if (qEnvironmentVariableIsEmpty("QUORVEL_ENGLISH_ENVIRONMENT")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LANG", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("QUORVEL_ENGLISH_ENVIRONMENT"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=SharedDialogsTest.TheLocaleIsRussianWhateverTheEnvironment")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    EXPECT_EQ(QLocale::system().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().monthName(12, QLocale::ShortFormat), QStringLiteral("дек."));
    EXPECT_EQ(QLocale::system().toString(QDate(2024, 12, 5), QLocale::ShortFormat),
              QStringLiteral("05.12.2024"));
    EXPECT_TRUE(QLocale::system().formattedDataSize(5000).startsWith(QStringLiteral("4,88")))
        << QLocale::system().formattedDataSize(5000).toStdString();
    EXPECT_EQ(QMimeDatabase().mimeTypeForName(QStringLiteral("application/xml")).comment(),
              QStringLiteral("Документ XML"));
    EXPECT_EQ(DisplayFormats::shortDateLongTime(QDateTime(QDate(2024, 12, 5), QTime(14, 3, 9))),
              QStringLiteral("05.12.2024 14:03:09"));
    // Typed and exchanged numbers keep the point: in number boxes and in the C library.
    QDoubleSpinBox box;
    box.setDecimals(2);
    box.setValue(1.5);
    box.ensurePolished();
    EXPECT_EQ(box.text(), QStringLiteral("1.50"));
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

} // namespace
