#include "TFMain.h"
#include "ui_TFMain.h"

#include "DatabaseWaits.h"
#include "LabelPrinting.h"
#include "LookBar.h"
#include "MainWindowPageHosts.h"
#include "ProgramVersion.h"
#include "StatusPanel.h"
#include "WorkstationPages.h"
#include "data/DatabaseWriteWatch.h"
#include "data/FaultLog.h"
#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "scalelink/ScaleLink.h"
#include "station/AppPaths.h"
#include "station/DisplayFormats.h"
#include "station/StoredSettings.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/ScreenFit.h"
#include "widgets/TFramePage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

TFMain::TFMain(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFMain>())
    , hosts(std::make_unique<MainWindowPageHosts>(*this))
    , skinManager(AppPaths::skinsDir()) {
    ui->setupUi(this);
    scaleLinkPort = std::make_unique<ScaleLink>(scale, config);
    createStatusBar();
    labels = std::make_unique<LabelPrinting>(*this, *statusPanels[2]);
    ui->StatusBar1->addPermanentWidget(labels->statusButton());
    // A label that did not go out is a problem at the packing table until the next one goes out whole.
    connect(labels.get(), &LabelPrinting::failure, this,
            [this](const QString& text) { packingAlerts.raise(PackingAlerts::Labels, text); });
    connect(labels.get(), &LabelPrinting::printed, this,
            [this] { packingAlerts.clear(PackingAlerts::Labels); });
    createDatabaseMenu();
    createNavigationBar();
    registerWorkstationPages(pages);
    grossListView = ui->ComboBoxIsGross->view();
    // One application-wide filter sees the events of every widget, the work area's and the net/gross
    // link's among them; installed on those widgets as well, it would run twice for each of their events.
    qApp->installEventFilter(this);
    FormCreate();
    connectControls();
}

TFMain::~TFMain() {
    qApp->removeEventFilter(this);
    // The link goes first: its last closing effects must not reach a half-destroyed window.
    scaleLinkPort.reset();
    // The label being sent is finished; the rest wait in the queue's file for the next start.
    labels.reset();
}

void TFMain::attach(TTSqlBD& sqlBDModule, TFConfirm& confirmDialog,
                    TFormConfirmCreateNewE& confirmCreateNewDialog) {
    sqlBD = &sqlBDModule;
    confirm = &confirmDialog;
    confirmCreateNew = &confirmCreateNewDialog;
    lockWaitLine = std::make_unique<DatabaseWaits::LockWaitLine>(*statusPanels[0]);
    sqlBD->setLockWaitObserver([this](const LockWait& wait) { lockWaitLine->show(wait); });
}

void TFMain::connectControls() {
    // Connected after FormCreate: loading the stored choices must not open the port.
    connect(ui->sComboBoxVesType, &QComboBox::activated, this, &TFMain::applyScaleChoice);
    connect(ui->sComboBoxCOMPort, &QComboBox::activated, this, &TFMain::applyScaleChoice);
    connect(ui->sComboBoxCOMPort->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (ui->sComboBoxCOMPort->findText(ui->sComboBoxCOMPort->currentText()) < 0)
            applyScaleChoice();
    });
    connect(ui->ComboBoxIsGross, &QComboBox::activated, this, &TFMain::showChosenWeightKind);
    connectScaleLink();
    connect(ui->CheckBoxSysDate, &QCheckBox::toggled, this, &TFMain::updatePackingDateField);
    connect(ui->sComboBoxSkins, &QComboBox::currentIndexChanged, this, &TFMain::applyChosenSkin);
    connect(ui->sCheckBoxSkinned, &QCheckBox::toggled, this, &TFMain::setSkinsActive);
}

void TFMain::FormCreate() {
    ui->DateEditForUse->setDisplayFormat(DisplayFormats::shortDateFormat());
    ui->DateEditForUse->setDate(QDate::currentDate());

    ui->ImageSupport->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    ui->LabelDeveloper->clear();
    // The caption keeps the version callers know the program by; the package running is said beside it.
    auto* packageLine =
        new QLabel(tr("Пакет quorvel %1").arg(QLatin1String(packageVersion())), ui->sTabSheetSupport);
    packageLine->setObjectName(QStringLiteral("LabelPackageVersion"));
    ui->contactsLayout->insertWidget(ui->contactsLayout->indexOf(ui->LabelVersion) + 1, packageLine);
    // The tabs are as high as the "Весы" tab needs; the support tab's empty lines take no room.
    ui->sTabSheetSupport->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    for (QLabel* line : {ui->LabelPhone, ui->LabelWeb, ui->LabelMail, ui->LabelDeveloper})
        line->setVisible(!line->text().isEmpty());

    settingsFile = AppPaths::settingsFile();
    FaultLog::setFolder(AppPaths::baseDir());
    const StoredSettings stored = StoredSettings::read(settingsFile);
    // A settings file the program leaves alone is said once; the defaults are used meanwhile. So is a
    // program folder that could not be written, whose files went to the user's folder.
    QStringList startNotes{AppPaths::fallbackNote(), IniFileProblem(settingsFile)};
    startNotes.removeAll(QString());
    statusPanels[2]->setText(startNotes.join(u'\n'));

    // Bounds stored on a larger screen, or a first start on a small one, still give a window wholly on
    // the screen.
    if (stored.hasBounds()) {
        move(stored.Left, stored.Top);
        resize(stored.Width, stored.Height);
        ScreenFit::keepOnScreen(*this);
    } else {
        ScreenFit::centre(*this, size());
    }

    if (!stored.SkinName.isEmpty())
        skinManager.setSkinName(stored.SkinName);
    skinManager.setActive(stored.SkinActive);
    if (!stored.SkinActive) {
        const QSignalBlocker block(ui->sCheckBoxSkinned);
        ui->sCheckBoxSkinned->setChecked(false);
        ui->sComboBoxSkins->setEnabled(false);
    }

    ui->sComboBoxCOMPort->clear();
    listSerialPorts();
    int port = ui->sComboBoxCOMPort->findText(stored.COMNAME, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A port typed as a path (a pseudo-terminal, a symlinked adapter) is not among the system's ports;
    // it is offered again while the path exists. With reconnecting on, a port that is not there yet
    // stays chosen too: the scale may be plugged in after the start, and the link waits for it.
    const bool keepStored = stored.config.AutoReconnect ? !stored.COMNAME.isEmpty()
                                                        : stored.COMNAME.startsWith(QLatin1Char('/')) &&
                                                              QFileInfo::exists(stored.COMNAME);
    if (port < 0 && keepStored) {
        ui->sComboBoxCOMPort->addItem(stored.COMNAME);
        port = ui->sComboBoxCOMPort->count() - 1;
    }
    ui->sComboBoxCOMPort->setCurrentIndex(port);
    if (port < 0)
        ui->sComboBoxCOMPort->setEditText(QString());
    ui->sComboBoxVesType->setCurrentIndex(stored.VESTYPE);

    config = stored.config;
    // The label queue lives beside the settings, as the station's own.
    labels->open(QFileInfo(settingsFile).dir().filePath(QStringLiteral("labelqueue.sl3")));
    if (config.isEkran800480)
        arrangeForSmallScreen();
    ui->ComboBoxIsGross->setCurrentIndex(stored.ComboBoxIsGross);
    showChosenWeightKind();
    ui->CheckBoxSysDate->setChecked(stored.NotUseSysData);
    if (!ui->CheckBoxSysDate->isChecked() && !stored.DataForUse.isEmpty()) {
        const QDate date = DisplayFormats::parseShortDate(stored.DataForUse);
        if (date.isValid())
            ui->DateEditForUse->setDate(date);
    }
    updatePackingDateField();
    if (config.AvtomatON)
        scale.VesIsNull = false;

    ui->sPageControl1->setCurrentIndex(1);
    lastTabIndex = 1;
}

void TFMain::arrangeForSmallScreen() {
    // An 800x480 panel: the tabs over the pages and the navigation bar take as little of it as they can,
    // with their texts at the usual size.
    QFont weight = ui->LabelVes->font();
    weight.setPointSizeF(weight.pointSizeF() * 3 / 4);
    ui->LabelVes->setFont(weight);
    ui->LabelVes->setMinimumWidth(ui->LabelVes->minimumWidth() * 3 / 4);
    for (QWidget* tab : {ui->sTabSheetVes, ui->sTabSheetSupport})
        tab->layout()->setContentsMargins(4, 2, 4, 2);
    ui->vesRowsLayout->setSpacing(2);
    navigationWidth = CompactNavigationWidth;
    placeNavigationAndPage();
}

void TFMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!formShown)
        // After the window is on screen, so the sign-in dialog and messages have their parent showing.
        QMetaObject::invokeMethod(this, &TFMain::FormShow, Qt::QueuedConnection);
}

void TFMain::FormShow() {
    if (formShown)
        return;
    formShown = true;
    listSkins();
    runHandler([this] {
        if (startArguments.kind == StartArguments::Kind::Database)
            openGivenDatabase(startArguments.file);
        else
            openStartDatabase();
        // Before any label goes out: a label held for an item the crash never stored is dropped.
        if (sqlBD->IsOpen())
            labels->recover(SqlBD());
        labels->start();
        if (!outdatedDatabaseRefused())
            Login();
        if (!user.signedIn())
            return;
        if (!ui->sComboBoxCOMPort->currentText().isEmpty())
            applyScaleChoice();
        openFirstPage();
        if (startArguments.kind == StartArguments::Kind::LabelTemplate)
            openLabelDesignerOn(startArguments.file);
    });
}

bool TFMain::outdatedDatabaseRefused() {
    if (sqlBD->getVersionDB() >= 7)
        return false;
    user.GlobalMask = 0;
    Messages::current().beep();
    Messages::current().warning(
        QStringLiteral("База имеет устаревший формат.\nЧтоб преобразовать в новый формат выберите:\n "
                       "'Файл'->'Создать новую базу со справочниками'"));
    return true;
}

void TFMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFMain::FormClose() {
    closeScalePort();
    // A settings file that cannot be written is reported, and the window still closes.
    runHandler([this] { saveSettings(); });

    if (currentFrame) {
        // The packing page writes its column widths to the same file; a failure there is reported too.
        runHandler([this] { notifyPageClosing(currentFrame); });
        destroyCurrentFrame();
    }
}

void TFMain::saveSettings() {
    StoredSettings stored;
    stored.Left = x();
    stored.Top = y();
    stored.Width = width();
    stored.Height = height();
    stored.SkinDirectory = skinManager.skinDirectory();
    stored.SkinName = skinManager.skinName();
    stored.SkinActive = skinManager.active();
    stored.COMNAME = ui->sComboBoxCOMPort->currentText();
    stored.VESTYPE = ui->sComboBoxVesType->currentIndex();
    stored.config = config;
    stored.ComboBoxIsGross = ui->ComboBoxIsGross->currentIndex();
    stored.NotUseSysData = ui->CheckBoxSysDate->isChecked();
    stored.DataForUse = DisplayFormats::shortDate(ui->DateEditForUse->date());
    stored.write(settingsFile, isMaximized());
}

QDateTime TFMain::containerClosingTime() const {
    if (ui->CheckBoxSysDate->isChecked())
        return QDateTime::currentDateTime();
    return QDateTime(ui->DateEditForUse->date(), QTime(0, 0));
}

void TFMain::writeDbPath(const QString& path) {
    // The database opens all the same; only the next start will not find it by itself.
    try {
        SaveToIni(QStringLiteral("DB"), QStringLiteral("PathToDB"), path);
    } catch (const std::runtime_error& e) {
        statusPanels[2]->setText(QString::fromUtf8(e.what()));
    }
}

void TFMain::prepareDatabase(const PreparationWork& work) {
    DatabaseWaits::runPreparation(this, work);
}

void TFMain::SaveToIni(const QString& section, const QString& param, const QString& value) {
    IniWriteString(section, param, value, settingsFile);
}

int TFMain::ReadFromIniInteger(const QString& section, const QString& param, int defValue) {
    return IniReadInteger(section, param, defValue, settingsFile);
}

void TFMain::createStatusBar() {
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new StatusPanel(this);
        statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        statusPanels[i]->setMinimumWidth(100);
        ui->StatusBar1->addWidget(statusPanels[i], i == 2 ? 1 : 0);
    }
    statusPanels[3]->setFixedWidth(300);
}

QLabel* TFMain::statusPanel(int index) const {
    return statusPanels[index];
}

void TFMain::endProgram() {
    ended = true;
    if (isVisible())
        close();
    else
        QCoreApplication::exit(0);
}
