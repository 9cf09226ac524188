// Printing labels and opening the label designer.
#include "TFMain.h"

#include "AppPaths.h"
#include "Messages.h"
#include "data/IniFile.h"
#include "labels/LabelDesignerSource.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"
#include "labels/designer/LabelTemplatePath.h"
#include "labels/designer/TFLabelDesigner.h"

void TFMain::PrintEtiketka(const QString&, int) {}

void TFMain::PrintSummEtiketka(const QString&, int) {}

QString TFMain::frReport1GetValue(const QString& ParName) const {
    LabelVariables variables(printFields, containerPrintFields);
    variables.ifRunEditor = packing.ifRunEditor;
    variables.ifRunEditorBox = packing.ifRunEditorBox;
    if (designerSource)
        variables.designer = *designerSource;
    variables.operatorLogin = user.GlobalUserLogin;
    return variables.value(ParName);
}

namespace {

// While the designer is open: its flags set and the skins off; afterwards both as they were, also when
// the designer ends with an error.
class DesignerSession {
public:
    DesignerSession(TFMain& main, const LabelDesignerSource& source)
        : main(main)
        , skinsWereActive(main.skins().active()) {
        main.skins().setActive(false);
        main.packing.ifRunEditor = source.kind != LabelDesignerSource::Kind::SummaryLabel;
        main.packing.ifRunEditorBox = source.kind != LabelDesignerSource::Kind::GoodLabel;
    }
    ~DesignerSession() {
        main.packing.ifRunEditor = false;
        main.packing.ifRunEditorBox = false;
        main.skins().setActive(skinsWereActive);
    }
    DesignerSession(const DesignerSession&) = delete;
    DesignerSession& operator=(const DesignerSession&) = delete;

private:
    TFMain& main;
    bool skinsWereActive;
};

double offsetSetting(const QString& key, const QString& settingsFile) {
    return QString(IniReadString(QStringLiteral("PRINT"), key, settingsFile))
        .replace(QLatin1Char(','), QLatin1Char('.'))
        .toDouble();
}

} // namespace

void TFMain::RunLabelDesigner(const QString& templateField, const LabelDesignerSource& source) {
    const QString path = LabelTemplatePath::forDesigner(templateField, AppPaths::formatsDir());
    const DesignerSession session(*this, source);
    designerSource = &source;
    struct SourceReset {
        const LabelDesignerSource*& source;
        ~SourceReset() { source = nullptr; }
    } sourceReset{designerSource};

    TFLabelDesigner designer([this](const QString& name) { return frReport1GetValue(name); }, this);
    QString pdfFolder = IniReadString(QStringLiteral("PRINT"), QStringLiteral("PdfFolder"), SettingsFilePath);
    if (pdfFolder.isEmpty())
        pdfFolder = AppPaths::baseDir() + QStringLiteral("/PDF");
    designer.setPrinting([pdfFolder] { return std::make_unique<PdfLabelOutput>(pdfFolder); },
                         {offsetSetting(QStringLiteral("OffsetX"), SettingsFilePath),
                          offsetSetting(QStringLiteral("OffsetY"), SettingsFilePath)});
    designer.openFile(path);
    Messages::current().execDialog(designer);
}
