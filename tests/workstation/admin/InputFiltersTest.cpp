/*
 * Table-driven tests for the input helpers used by the card's fields. TypedTextFilter sits on a
 * QLineEdit and maps or drops characters by kind, as they are typed or pasted; stored texts and
 * listed whole texts bypass it. LabelTemplateField::forChosenFile turns a chosen label file into
 * what is stored, and limitPlainTextLength caps a QPlainTextEdit. Each helper is driven through
 * the widget's ordinary editing calls, and the results are read back from the widget.
 */
#include "TypeKeys.h"
#include "admin/LabelTemplateField.h"
#include "admin/PlainTextLimit.h"
#include "widgets/TypedTextFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using Kind = TypedTextFilter::Kind;

TEST(TypedTextFilter, TypedKeysAreMappedOrDropped) {
    const struct {
        const char* name;
        Kind kind;
        QString typed;
        QString kept;
    } cases[] = {
        {"point keys of a Russian keyboard", Kind::Decimal, QStringLiteral("1,5б2ю3Б4Ю5/6?7"),
         QStringLiteral("1.5.2.3.4.5.6.7")},
        {"letters and blanks refused", Kind::Decimal, QStringLiteral("a1 x-2e"), QStringLiteral("12")},
        {"several points allowed", Kind::Decimal, QStringLiteral("1..2"), QStringLiteral("1..2")},
        {"digits only", Kind::Digits, QStringLiteral("12a,3.4"), QStringLiteral("1234")},
        {"goods template letters", Kind::GoodsTemplate, QStringLiteral("22CCcpPSWwA*X9O"),
         QStringLiteral("22CCPSWA*9")},
        {"container template: no C, O, P or Y", Kind::BoxTemplate, QStringLiteral("COPY28SSWWAA*"),
         QStringLiteral("28SSWWAA*")},
    };
    for (const auto& c : cases) {
        QLineEdit field;
        // Only the filter's effect on the field is checked, so the returned pointer is not kept.
        new TypedTextFilter(&field, c.kind);
        typeKeys(&field, c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.name;
    }
}

TEST(TypedTextFilter, PasteIsMappedAsTypedOnlyWhenNothingOfItWouldBeDropped) {
    // Dropping characters from a pasted number makes another number ("1e3 кг" is not 13): such a text
    // stays as pasted, for the save to refuse by name.
    const struct {
        const char* name;
        Kind kind;
        QString before;
        QString pasted;
        QString after;
    } cases[] = {
        {"point keys", Kind::Decimal, QStringLiteral("1"), QStringLiteral("2,5б7"), QStringLiteral("12.5.7")},
        {"blanks around a copied cell", Kind::Decimal, QString(), QStringLiteral(" 2,5 "),
         QStringLiteral("2.5")},
        {"exponent and unit", Kind::Decimal, QString(), QStringLiteral("1e3 кг"), QStringLiteral("1e3 кг")},
        {"signed exponent", Kind::Decimal, QString(), QStringLiteral("2,5e-3"), QStringLiteral("2,5e-3")},
        {"unit after the number", Kind::Decimal, QStringLiteral("1"), QStringLiteral("2,5 кг"),
         QStringLiteral("12,5 кг")},
        {"digits with a point", Kind::Digits, QString(), QStringLiteral("1.5"), QStringLiteral("1.5")},
        {"template letters are still filtered", Kind::GoodsTemplate, QString(), QStringLiteral("23ccCCW"),
         QStringLiteral("23CCW")},
    };
    for (const auto& c : cases) {
        QLineEdit field;
        field.setMaxLength(8);
        new TypedTextFilter(&field, c.kind);
        typeKeys(&field, c.before);
        // insert is judged as one pasted piece: mapped when every character has a place, or else
        // kept exactly as it came.
        field.insert(c.pasted);
        EXPECT_EQ(field.text(), c.after) << c.name;
    }

    // In the middle of the text only the pasted part is mapped, and the cursor follows it.
    QLineEdit field;
    new TypedTextFilter(&field, Kind::Decimal);
    typeKeys(&field, QStringLiteral("12.5"));
    // The cursor is placed after "1", so "9ю" becomes "9." there and the cursor ends after it, at
    // 3.
    field.setCursorPosition(1);
    field.insert(QStringLiteral("9ю"));
    EXPECT_EQ(field.text(), QStringLiteral("19.2.5"));
    EXPECT_EQ(field.cursorPosition(), 3);
    // A real clipboard paste over a selection takes the same route.
    QGuiApplication::clipboard()->setText(QStringLiteral("7б7"));
    field.selectAll();
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("7.7"));
}

TEST(TypedTextFilter, StoredTextsAndListEntriesAreTakenWhole) {
    QLineEdit field;
    auto* filter = new TypedTextFilter(&field, Kind::BoxTemplate);
    // Whole texts such as list entries are accepted as they are, even with letters the kind would
    // refuse.
    filter->setWholeTexts({QStringLiteral("COPY")});
    field.setText(QStringLiteral("COPY"));
    EXPECT_EQ(field.text(), QStringLiteral("COPY"));
    // load puts a stored text in unfiltered.
    TypedTextFilter::load(&field, QStringLiteral("2c*xP"));
    EXPECT_EQ(field.text(), QStringLiteral("2c*xP"));
    // Editing a stored text keeps what was there and filters only what is added.
    field.end(false);
    typeKeys(&field, QStringLiteral("pW"));
    // The added "p" is dropped and "W" kept, while the stored c and x stay.
    EXPECT_EQ(field.text(), QStringLiteral("2c*xPW"));
}

TEST(LabelTemplateField, FormatsFolderGivesTheBareNameWhateverItsLetterCase) {
    const QString formats = QStringLiteral("/opt/quorvel/Formats");
    const struct {
        const char* name;
        QString chosen;
        QString stored;
    } cases[] = {
        {"in Formats", QStringLiteral("/opt/quorvel/Formats/box.fr3"), QStringLiteral("box.fr3")},
        {"letter case differs", QStringLiteral("/OPT/Quorvel/formats/Box.fr3"), QStringLiteral("Box.fr3")},
        {"subfolder of Formats", QStringLiteral("/opt/quorvel/Formats/old/box.fr3"),
         QStringLiteral("/opt/quorvel/Formats/old/box.fr3")},
        {"elsewhere", QStringLiteral("/home/op/labels/box.fr3"), QStringLiteral("/home/op/labels/box.fr3")},
        {"folder named like Formats", QStringLiteral("/opt/quorvel/Formats2/box.fr3"),
         QStringLiteral("/opt/quorvel/Formats2/box.fr3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelTemplateField::forChosenFile(c.chosen, formats), c.stored) << c.name;
    // A trailing slash on the folder still matches.
    EXPECT_EQ(LabelTemplateField::forChosenFile(QStringLiteral("/opt/quorvel/Formats/a.fr3"),
                                                QStringLiteral("/opt/quorvel/Formats/")),
              QStringLiteral("a.fr3"));
}

TEST(PlainTextLimit, TypedAndSetTextsAreCutToTheLimit) {
    QPlainTextEdit memo;
    limitPlainTextLength(&memo, 10);
    // Text set from code is cut to the first 10 characters.
    memo.setPlainText(QStringLiteral("0123456789ABC"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("0123456789"));
    memo.setPlainText(QStringLiteral("01234"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(2);
    memo.setTextCursor(cursor);
    // Five characters are already present, so only "abcde" fits of the eight inserted.
    memo.insertPlainText(QStringLiteral("abcdefgh"));
    // What did not fit is dropped from the insertion; the text after the cursor stays.
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("01abcde234"));
}

} // namespace
