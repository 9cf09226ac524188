#pragma once

#include "data/GoodParameters.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFGoodEdit;
}
class QLineEdit;
class GoodCardHost;

// The goods card: every attribute of one good. It creates a new good (GoodID empty, or IsCopy), or
// changes the good GoodID; after a save of a new good GoodID holds the new good's number.
class TFGoodEdit : public QDialog {
    Q_OBJECT

public:
    explicit TFGoodEdit(GoodCardHost& host, QWidget* parent = nullptr);
    ~TFGoodEdit() override;

    QString GoodID;
    bool IsCopy = false;

    // Creates a card for one action, shows it modally and answers its GoodID when it has closed: the
    // saved good, or goodId when nothing was saved.
    static QString run(GoodCardHost& host, QWidget* parent, const QString& goodId, bool isCopy,
                       const QString& caption);

    // Loads the controls for GoodID and IsCopy; the caller runs it after setting them.
    void FormShow();
    void ButtonOKClick();
    void CheckBoxDateClick();
    void EEan13Change();
    void Button1Click();
    void sButton2Click();
    void Button3Click();
    void sButton3Click();
    void sButton4Click();
    void sButton5Click();

    Ui::TFGoodEdit* form() const { return ui.get(); }

    // Escape and the window's close button: edits are not dropped without asking ("Отмена" drops them).
    void reject() override;

private:
    void FormCreate();
    // Two short fields to a row (price and tare, shelf life and scale code): the card's height on an
    // 800x480 screen.
    void pairShortFields();
    void runDesigner(const QString& templateField);
    QLineEdit* templateField() const;
    // What the controls hold now, as it would be saved.
    GoodParameters shownValues() const;

    std::unique_ptr<Ui::TFGoodEdit> ui;
    GoodCardHost& host;
    // The shelf life as loaded: an expiry date stored with a fraction is kept only as it was.
    QString loadedExpire;
    // What the controls held when the card opened, to tell an edited card from an untouched one.
    GoodParameters openedValues;
};
