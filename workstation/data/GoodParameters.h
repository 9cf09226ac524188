#pragma once

#include <QString>

#include <array>

// One good as the goods card and the packing page exchange it with the data store: every column of
// tblGoodName except fId, fShow and fBoxIdDef, as texts in their read form (25.0, 0.01, "0"/"1").
struct GoodParameters {
    QString sName;           // fName
    QString sCode;           // fCode
    QString sDesc;           // fDesc
    QString sPrice;          // fPrice
    QString sTara;           // fTara
    QString sDate;           // fDateTime: fixed packing date as a day serial, 0.0 = today
    QString sExpire;         // fDateExpire: shelf life in days
    QString sEtiketka;       // fEtiketka: item label template
    QString sEan13;          // fTypeBC: "0" EAN-13, "1" as the label defines
    QString sShablonBarCode; // fFormatBC: item barcode template
    QString sVesCode;        // fVesCode: the good's code on the scale
    QString sMemo1;          // fDesc1 .. fDesc10: empty when never set
    QString sMemo2;
    QString sMemo3;
    QString sMemo4;
    QString sMemo5;
    QString sMemo6;
    QString sMemo7;
    QString sMemo8;
    QString sMemo9;
    QString sMemo10;
    QString sEtiketka2;       // fEtiketka2
    QString sEan132;          // fTypeBC2
    QString sShablonBarCode2; // fFormatBC2
    QString sANumType;        // fANumType: "0", "1" or "2"

    bool operator==(const GoodParameters&) const = default;

    // sMemo1 .. sMemo10 by number (1..10), for the code that walks the ten print fields.
    QString& memo(int number) { return this->*memoMembers()[number - 1]; }
    const QString& memo(int number) const { return this->*memoMembers()[number - 1]; }

private:
    static std::array<QString GoodParameters::*, 10> memoMembers() {
        return {&GoodParameters::sMemo1, &GoodParameters::sMemo2, &GoodParameters::sMemo3,
                &GoodParameters::sMemo4, &GoodParameters::sMemo5, &GoodParameters::sMemo6,
                &GoodParameters::sMemo7, &GoodParameters::sMemo8, &GoodParameters::sMemo9,
                &GoodParameters::sMemo10};
    }
};
