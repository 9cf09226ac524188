#pragma once

#include <QString>

#include <array>

// The values an item label shows, read back from the database by the item's number. The main window
// holds one of these; the label report answers its variables from it.
struct ItemPrintFields {
    QString sPrintAutoNum; // the operation number asked for
    QString sPrintNumer0;  // the item number the label shows as its global number
    QString sPrintName;    // good's fName
    QString sPrintCode;    // good's fCode
    QString sPrintDesc;    // good's fDesc
    QString sPrintPrice;   // fPriceOut, ".00" added to a whole number
    QString sPrintTara;    // fTara, ".0" added to a whole number
    QString sPrintWeight;  // fQtty (net), ".0" added to a whole number
    QString sPrintGross;   // net + tare, ".0" added to a whole number
    QString sPrintCost;    // net x price to 2 decimals, ".00" added to a whole number
    QString sPrintDate;    // packing date, short date
    QString sPrintExpire;  // expiry date, short date
    QString sPrintBarCode; // fBarCode as stored
    QString sPrintMemo1;   // good's fDesc1 .. fDesc10
    QString sPrintMemo2;
    QString sPrintMemo3;
    QString sPrintMemo4;
    QString sPrintMemo5;
    QString sPrintMemo6;
    QString sPrintMemo7;
    QString sPrintMemo8;
    QString sPrintMemo9;
    QString sPrintMemo10;
    QString sPrintNote;         // fNote
    QString sPrintEtiketka;     // good's fEtiketka: the label template
    QString sPrintTypeBC;       // good's fTypeBC
    QString sPrintOperatorName; // login of the item's operator
    QString sPrintNumer1;       // fNumer1: number within the container
    QString sPrintNumer2;       // fNumer2: number within the container for the good

    // sPrintMemo1 .. sPrintMemo10 by number (1..10).
    QString& memo(int number) { return this->*memoMembers()[number - 1]; }
    const QString& memo(int number) const { return this->*memoMembers()[number - 1]; }

private:
    static std::array<QString ItemPrintFields::*, 10> memoMembers() {
        return {&ItemPrintFields::sPrintMemo1, &ItemPrintFields::sPrintMemo2, &ItemPrintFields::sPrintMemo3,
                &ItemPrintFields::sPrintMemo4, &ItemPrintFields::sPrintMemo5, &ItemPrintFields::sPrintMemo6,
                &ItemPrintFields::sPrintMemo7, &ItemPrintFields::sPrintMemo8, &ItemPrintFields::sPrintMemo9,
                &ItemPrintFields::sPrintMemo10};
    }
};

// The values a container's summary label shows.
struct ContainerPrintFields {
    QString sContId;           // the container number the label was asked for
    QString sContName;         // type's fBoxName
    QString sContDesc;         // type's fBoxDec
    QString sContCounts;       // number of items
    QString sContVesNetto;     // net total to 3 decimals, ".0" added to a whole number
    QString sContVesTara;      // the tare frozen at closing (0 while open), ".0" added to a whole number
    QString sContVesGross;     // tare + net, ".0" added to a whole number
    QString sContDateCreate;   // opening date, short date; empty when unknown
    QString sContDateClosed;   // closing date, or "-----" while open
    QString sContCost;         // cost total to 2 decimals, ".00" added to a whole number
    QString sPrintEtiketkaBox; // type's fEtiketka: the summary label template
    QString sContOperator;     // login of the operator who opened the container
    QString sContBarCode;      // the container's fBarCode
    QString sContGoodName;     // the container's fBoxDesc
};
