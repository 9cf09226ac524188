/*
 * Maps StoredSettings to the UIPOS, SKIN, COMPORT and GLOBAL sections of the settings file through
 * the IniFile helpers. read fills each field from its key with a default of its own, and write
 * puts the fields back. Integers and flags go through writeInteger and writeFlag, which leave a
 * key alone when it already reads as the value. The skin texts and DataForUse are written as they
 * are, and the print section is read and written by LabelPrintSettings on the same file.
 */
#include "StoredSettings.h"

#include "data/IniFile.h"

namespace {

const QString UIPOS = QStringLiteral("UIPOS");
const QString SKIN = QStringLiteral("SKIN");
const QString COMPORT = QStringLiteral("COMPORT");
const QString GLOBAL = QStringLiteral("GLOBAL");

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A value is written only when it is not what the file says already, so a text the program read in
// its own way stays as the file's owner wrote it: "PrintCount=abc" reads as -1 and is not turned into
// "-1" unless the operator changes the count. A missing key is written with the program's value.
void writeInteger(const QString& section, const QString& key, int value, const QString& file) {
    // The empty check comes first because an empty or missing key reads as the default 0; a value
    // of 0 would otherwise match it, and nothing would be written.
    if (!IniReadString(section, key, file).isEmpty() && IniReadInteger(section, key, 0, file) == value)
        return;
    IniWriteString(section, key, QString::number(value), file);
}

// Flags read as on exactly when 1: "SkinActive=yes" reads as off and stays while the flag stays off.
void writeFlag(const QString& section, const QString& key, bool value, const QString& file) {
    // The stored flag is compared as read, 1 on and anything else off: "AvtomatON=2" reads as off
    // and stays 2 while the value is false, and becomes 1 once it is true.
    if (!IniReadString(section, key, file).isEmpty() && (IniReadInteger(section, key, 0, file) == 1) == value)
        return;
    IniWriteString(section, key, flag(value), file);
}

} // namespace

bool StoredSettings::hasBounds() const {
    // NoBound (-100) marks a key that was absent, and one absent bound makes the whole rectangle
    // unused.
    return Top != NoBound && Left != NoBound && Width != NoBound && Height != NoBound;
}

StoredSettings StoredSettings::read(const QString& file) {
    StoredSettings s;
    s.Top = IniReadInteger(UIPOS, QStringLiteral("Top"), NoBound, file);
    s.Left = IniReadInteger(UIPOS, QStringLiteral("Left"), NoBound, file);
    s.Width = IniReadInteger(UIPOS, QStringLiteral("Width"), NoBound, file);
    s.Height = IniReadInteger(UIPOS, QStringLiteral("Height"), NoBound, file);
    // This key is kept in config but stored under UIPOS, and like the bounds it is written only
    // when the window is not maximised.
    s.config.sPanelAnderListW = IniReadInteger(UIPOS, QStringLiteral("sPanelAnderListW"), 225, file);

    s.SkinName = IniReadString(SKIN, QStringLiteral("SkinName"), file);
    // A default of 1 makes a missing flag on; of the values present, only an exact 1 reads as on.
    s.SkinActive = IniReadInteger(SKIN, QStringLiteral("SkinActive"), 1, file) == 1;

    s.COMNAME = IniReadString(COMPORT, QStringLiteral("COMNAME"), file);
    s.VESTYPE = IniReadInteger(COMPORT, QStringLiteral("VESTYPE"), 0, file);
    s.config.AutoReconnect = IniReadInteger(COMPORT, QStringLiteral("AutoReconnect"), 1, file) == 1;

    WorkstationConfig& c = s.config;
    c.PrintCount = IniReadInteger(GLOBAL, QStringLiteral("PrintCount"), 1, file);
    // Kept as an integer rather than a flag, so whatever number the file holds is carried through
    // and written back.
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
    // With NotUseSysData on, which is the default, DataForUse stays empty, and write then stores
    // that empty text.
    if (!s.NotUseSysData)
        s.DataForUse = IniReadString(GLOBAL, QStringLiteral("DataForUse"), file);
    return s;
}

void StoredSettings::write(const QString& file, bool maximised) const {
    if (!maximised) {
        writeInteger(UIPOS, QStringLiteral("Top"), Top, file);
        writeInteger(UIPOS, QStringLiteral("Left"), Left, file);
        writeInteger(UIPOS, QStringLiteral("Width"), Width, file);
        writeInteger(UIPOS, QStringLiteral("Height"), Height, file);
        writeInteger(UIPOS, QStringLiteral("sPanelAnderListW"), config.sPanelAnderListW, file);
    }

    // The skin texts bypass the comparison helpers, so they are written on every close, even when
    // empty.
    IniWriteString(SKIN, QStringLiteral("SkinDirectory"), SkinDirectory, file);
    IniWriteString(SKIN, QStringLiteral("SkinName"), SkinName, file);
    writeFlag(SKIN, QStringLiteral("SkinActive"), SkinActive, file);

    if (!COMNAME.isEmpty())
        IniWriteString(COMPORT, QStringLiteral("COMNAME"), COMNAME, file);
    writeInteger(COMPORT, QStringLiteral("VESTYPE"), VESTYPE, file);
    writeFlag(COMPORT, QStringLiteral("AutoReconnect"), config.AutoReconnect, file);

    writeInteger(GLOBAL, QStringLiteral("PrintCount"), config.PrintCount, file);
    writeInteger(GLOBAL, QStringLiteral("ComboBoxIsGross"), ComboBoxIsGross, file);
    writeInteger(GLOBAL, QStringLiteral("AutoCount"), config.AutoCount, file);
    writeInteger(GLOBAL, QStringLiteral("ScalesPosPoint"), config.ScalesPosPoint, file);
    writeFlag(GLOBAL, QStringLiteral("isEkran800480"), config.isEkran800480, file);
    writeFlag(GLOBAL, QStringLiteral("workWithoutConteyner"), config.workWithoutConteyner, file);
    writeFlag(GLOBAL, QStringLiteral("AvtomatON"), config.AvtomatON, file);
    writeFlag(GLOBAL, QStringLiteral("NotUseSysData"), NotUseSysData, file);
    IniWriteString(GLOBAL, QStringLiteral("DataForUse"), DataForUse, file);
    config.print.write(file);
}
