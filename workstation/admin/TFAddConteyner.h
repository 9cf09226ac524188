#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFAddConteyner;
}
class LabelDesignerHost;

// The container type editor. The page fills the controls before showing it and reads them after the
// answer OK; the editor itself stores nothing.
class TFAddConteyner : public QDialog {
    Q_OBJECT

public:
    explicit TFAddConteyner(LabelDesignerHost& host, QWidget* parent = nullptr);
    ~TFAddConteyner() override;

    // True from a press of "ОК" until the editor closes or "Отмена" is pressed.
    bool isOK = false;

    // The type's values as the page exchanges them with the data store.
    struct Values {
        QString name;
        QString description;
        QString labelTemplate;
        int barcodeType = 0;
        QString barcodeTemplate;
        QString tara = QStringLiteral("0");
    };
    void load(const Values& values);
    Values values() const;

    void FormShow();
    void EEan13Change();
    void sButton1Click();
    void sButton3Click();
    void Button3Click();
    void sButton2Click();
    void Button4Click();
    // Every attempt to close (FormCloseQuery): after "ОК" an EAN 13 template must have 12 characters,
    // unless it is empty or "COPY".
    void done(int result) override;

    Ui::TFAddConteyner* form() const { return ui.get(); }

private:
    void FormCreate();

    std::unique_ptr<Ui::TFAddConteyner> ui;
    LabelDesignerHost& host;
};
