/*
 * Carries the station's settings between the settings file and a StoredSettings value, one key per
 * field across the UIPOS, SKIN, COMPORT and GLOBAL sections. read fills each field from the file,
 * with a default wherever a key is absent, and leaves the label print settings to
 * LabelPrintSettings. write stores the same fields back as text, numbers through QString::number
 * and yes/no values through flag. The window bounds count only as a complete set, which hasBounds
 * checks.
 */
#include "StoredSettings.h"

#include "data/IniFile.h"

namespace {

const QString UIPOS = QStringLiteral("UIPOS");
const QString SKIN = QStringLiteral("SKIN");
const QString COMPORT = QStringLiteral("COMPORT");
const QString GLOBAL = QStringLiteral("GLOBAL");

// Yes/no values are written as "1" or "0". read compares the stored number with 1, so any other
// number, 2 for example, reads back as false.
QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// A bound missing from the file reads as NoBound, so a single missing key throws away all four
// instead of placing the window with a partial rectangle.
bool StoredSettings::hasBounds() const {
    return Top != NoBound && Left != NoBound && Width != NoBound && Height != NoBound;
}

StoredSettings StoredSettings::read(const QString& file) {
    StoredSettings s;
    s.Top = IniReadInteger(UIPOS, QStringLiteral("Top"), NoBound, file);
    s.Left = IniReadInteger(UIPOS, QStringLiteral("Left"), NoBound, file);
    s.Width = IniReadInteger(UIPOS, QStringLiteral("Width"), NoBound, file);
    s.Height = IniReadInteger(UIPOS, QStringLiteral("Height"), NoBound, file);
    s.config.sPanelAnderListW = IniReadInteger(UIPOS, QStringLiteral("sPanelAnderListW"), 225, file);

    s.SkinName = IniReadString(SKIN, QStringLiteral("SkinName"), file);
    // An absent key gives 1, so skins start active until a 0 is stored.
    s.SkinActive = IniReadInteger(SKIN, QStringLiteral("SkinActive"), 1, file) == 1;

    s.COMNAME = IniReadString(COMPORT, QStringLiteral("COMNAME"), file);
    s.VESTYPE = IniReadInteger(COMPORT, QStringLiteral("VESTYPE"), 0, file);
    s.config.AutoReconnect = IniReadInteger(COMPORT, QStringLiteral("AutoReconnect"), 1, file) == 1;

    WorkstationConfig& c = s.config;
    c.PrintCount = IniReadInteger(GLOBAL, QStringLiteral("PrintCount"), 1, file);
    s.ComboBoxIsGross = IniReadInteger(GLOBAL, QStringLiteral("ComboBoxIsGross"), 1, file);
    c.AutoCount = IniReadInteger(GLOBAL, QStringLiteral("AutoCount"), 2, file);
    c.ScalesPosPoint = IniReadInteger(GLOBAL, QStringLiteral("ScalesPosPoint"), -1, file);
    c.isEkran800480 = IniReadInteger(GLOBAL, QStringLiteral("isEkran800480"), 0, file) == 1;
    c.workWithoutConteyner = IniReadInteger(GLOBAL, QStringLiteral("workWithoutConteyner"), 1, file) == 1;
    c.AvtomatON = IniReadInteger(GLOBAL, QStringLiteral("AvtomatON"), 0, file) == 1;
    c.VesDelta = IniReadInteger(GLOBAL, QStringLiteral("VesDelta"), 0, file);
    c.VesMin = IniReadInteger(GLOBAL, QStringLiteral("VesMin"), 0, file);
    s.NotUseSysData = IniReadInteger(GLOBAL, QStringLiteral("NotUseSysData"), 1, file) == 1;
    c.print = LabelPrintSettings::read(file);
    // The stored date is read only while the system date is not used. Otherwise DataForUse stays
    // empty, and a date left in the file never reaches the caller.
    if (!s.NotUseSysData)
        s.DataForUse = IniReadString(GLOBAL, QStringLiteral("DataForUse"), file);
    return s;
}

void StoredSettings::write(const QString& file, bool maximised) const {
    const auto number = [](int value) {
        return QString::number(value);
    };
    // While maximised, the UIPOS keys are not written at all, so the file keeps the bounds and
    // list width saved from the last non-maximised window.
    if (!maximised) {
        IniWriteString(UIPOS, QStringLiteral("Top"), number(Top), file);
        IniWriteString(UIPOS, QStringLiteral("Left"), number(Left), file);
        IniWriteString(UIPOS, QStringLiteral("Width"), number(Width), file);
        IniWriteString(UIPOS, QStringLiteral("Height"), number(Height), file);
        IniWriteString(UIPOS, QStringLiteral("sPanelAnderListW"), number(config.sPanelAnderListW), file);
    }

    IniWriteString(SKIN, QStringLiteral("SkinDirectory"), SkinDirectory, file);
    IniWriteString(SKIN, QStringLiteral("SkinName"), SkinName, file);
    IniWriteString(SKIN, QStringLiteral("SkinActive"), flag(SkinActive), file);

    // An empty port name writes nothing, so the port stored before stays in the file.
    if (!COMNAME.isEmpty())
        IniWriteString(COMPORT, QStringLiteral("COMNAME"), COMNAME, file);
    IniWriteString(COMPORT, QStringLiteral("VESTYPE"), number(VESTYPE), file);
    IniWriteString(COMPORT, QStringLiteral("AutoReconnect"), flag(config.AutoReconnect), file);

    IniWriteString(GLOBAL, QStringLiteral("PrintCount"), number(config.PrintCount), file);
    IniWriteString(GLOBAL, QStringLiteral("ComboBoxIsGross"), number(ComboBoxIsGross), file);
    IniWriteString(GLOBAL, QStringLiteral("AutoCount"), number(config.AutoCount), file);
    IniWriteString(GLOBAL, QStringLiteral("ScalesPosPoint"), number(config.ScalesPosPoint), file);
    IniWriteString(GLOBAL, QStringLiteral("isEkran800480"), flag(config.isEkran800480), file);
    IniWriteString(GLOBAL, QStringLiteral("workWithoutConteyner"), flag(config.workWithoutConteyner), file);
    IniWriteString(GLOBAL, QStringLiteral("AvtomatON"), flag(config.AvtomatON), file);
    IniWriteString(GLOBAL, QStringLiteral("NotUseSysData"), flag(NotUseSysData), file);
    // Written whatever NotUseSysData holds; read ignores it while that flag is 1.
    IniWriteString(GLOBAL, QStringLiteral("DataForUse"), DataForUse, file);
    // The label print settings are written by their own type, into keys this code does not name.
    config.print.write(file);
}
