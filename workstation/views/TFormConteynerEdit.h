#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormConteynerEdit;
}
class QKeyEvent;
class StringGridModel;
class ContainerCardHost;

// The items of one container with its totals (modal). An item's label can be printed again, an item
// of an open container deleted, the container closed, and the list exported.
class TFormConteynerEdit : public QDialog {
    Q_OBJECT

public:
    explicit TFormConteynerEdit(ContainerCardHost& host, QWidget* parent = nullptr);
    ~TFormConteynerEdit() override;

    // Set by the opener before showing.
    qint64 fIdConteyner = 0;
    bool fConteynerClosed = false;

    void FormShow();
    void RefreshConteinerState();
    void ToolButtonDelClick();
    void ToolButtonEPrintClick();
    void sButton1Click();    // "Закрыть контейнер"
    void ToolButton1Click(); // "Экспорт в *.csv"

    Ui::TFormConteynerEdit* form() const { return ui.get(); }
    const StringGridModel& gridModel() const { return *model; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void fillGrid();
    QString selectedId() const;
    // Del and Ctrl+P act wherever the focus is; true when the key was one of them.
    bool FormKeyDown(QKeyEvent* event);

    ContainerCardHost& host;
    std::unique_ptr<Ui::TFormConteynerEdit> ui;
    StringGridModel* model = nullptr;
};
