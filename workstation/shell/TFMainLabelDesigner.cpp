// The main menu's entry to the label designer.
#include "TFMain.h"

#include "labels/LabelDesignerSource.h"
#include "widgets/FileDialogs.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"

#include <QAction>
#include <QDir>
#include <QMenu>

// The action belongs to the window, and its enabled state is worked out again each time the
// database menu opens, so a change of operator shows the next time that menu opens.
QAction* TFMain::createLabelDesignerAction() {
    auto* action = new QAction(tr("Редактор этикеток…"), this);
    action->setObjectName(QStringLiteral("N12LabelDesigner"));
    connect(action, &QAction::triggered, this, [this] { runHandler([this] { openLabelDesigner(); }); });
    // Designing labels is part of keeping the goods catalogue.
    connect(menuDB, &QMenu::aboutToShow, this,
            [this, action] { action->setEnabled(user.IfPermissionWriteGoods(-1)); });
    return action;
}

void TFMain::openLabelDesigner() {
    // The right is checked again when the action fires, because the enabled state was only set
    // when the menu last opened.
    if (!user.IfPermissionWriteGoods(-1))
        return;
    const QString file = FileDialogs::current().openFileName(this, tr("Файлы этикеток (*.fr3)"));
    // A cancelled dialog gives an empty name, and then nothing opens.
    if (!file.isEmpty())
        openLabelDesignerOn(file);
}

void TFMain::openLabelDesignerOn(const QString& file) {
    // Unlike the silent return above, a caller passing a file directly gets a warning naming that
    // file.
    if (!user.IfPermissionWriteGoods(-1)) {
        Messages::current().warning(tr("Шаблон этикетки %1 не открыт: у оператора нет права изменять товары.")
                                        .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Opened from the menu there is no card: every variable shows a sample.
    LabelDesignerSource samples;
    // Plain is neither SummaryLabel nor GoodLabel, so the designer session sets both the item and
    // the box editor flags.
    samples.kind = LabelDesignerSource::Kind::Plain;
    samples.name = tr("Образец товара");
    samples.code = QStringLiteral("1001");
    samples.description = tr("Описание товара");
    samples.price = QStringLiteral("100.00");
    samples.tara = QStringLiteral("0.2");
    samples.shelfLifeDays = QStringLiteral("5");
    // Ten memo samples: the third, for example, reads Доп.3.
    for (int i = 1; i <= 10; ++i)
        samples.memos.append(tr("Доп.%1").arg(i));
    RunLabelDesigner(file, samples);
}
