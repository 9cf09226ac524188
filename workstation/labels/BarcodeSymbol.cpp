#include "BarcodeSymbol.h"

#include <zint.h>

#include <QMap>

#include <algorithm>
#include <memory>

namespace {

struct Symbology {
    int plain;       // zint symbology encoding the text as it stands
    int withCheck;   // the one that appends a check digit (same as plain when the code has none)
    int checkOption; // option_2 value asking for the check digit, 0 when not applicable
};

const QMap<QString, Symbology>& symbologies() {
    // EAN/UPC "as it stands" means the last digit is the check digit, and zint verifies it.
    static const QMap<QString, Symbology> map = {
        {QStringLiteral("bcCodeEAN13"), {BARCODE_EANX_CHK, BARCODE_EANX, 0}},
        {QStringLiteral("bcCodeEAN8"), {BARCODE_EANX_CHK, BARCODE_EANX, 0}},
        {QStringLiteral("bcCodeUPC_A"), {BARCODE_UPCA_CHK, BARCODE_UPCA, 0}},
        {QStringLiteral("bcCodeUPC_E0"), {BARCODE_UPCE_CHK, BARCODE_UPCE, 0}},
        {QStringLiteral("bcCodeUPC_E1"), {BARCODE_UPCE_CHK, BARCODE_UPCE, 0}},
        {QStringLiteral("bcCode128"), {BARCODE_CODE128, BARCODE_CODE128, 0}},
        {QStringLiteral("bcCode128A"), {BARCODE_CODE128, BARCODE_CODE128, 0}},
        // Subset B named: zint's Code 128 that never switches to subset C.
        {QStringLiteral("bcCode128B"), {BARCODE_CODE128B, BARCODE_CODE128B, 0}},
        {QStringLiteral("bcCode128C"), {BARCODE_CODE128, BARCODE_CODE128, 0}},
        {QStringLiteral("bcCodeEAN128"), {BARCODE_GS1_128, BARCODE_GS1_128, 0}},
        {QStringLiteral("bcCodeEAN128A"), {BARCODE_GS1_128, BARCODE_GS1_128, 0}},
        {QStringLiteral("bcCodeEAN128B"), {BARCODE_GS1_128, BARCODE_GS1_128, 0}},
        {QStringLiteral("bcCodeEAN128C"), {BARCODE_GS1_128, BARCODE_GS1_128, 0}},
        {QStringLiteral("bcCode39"), {BARCODE_CODE39, BARCODE_CODE39, 1}},
        {QStringLiteral("bcCode39Extended"), {BARCODE_EXCODE39, BARCODE_EXCODE39, 1}},
        {QStringLiteral("bcCode93"), {BARCODE_CODE93, BARCODE_CODE93, 0}},
        {QStringLiteral("bcCode93Extended"), {BARCODE_CODE93, BARCODE_CODE93, 0}},
        {QStringLiteral("bcCodeITF"), {BARCODE_C25INTER, BARCODE_C25INTER, 1}},
        {QStringLiteral("bcCode2_5_interleaved"), {BARCODE_C25INTER, BARCODE_C25INTER, 1}},
        {QStringLiteral("bcCode2_5_industrial"), {BARCODE_C25IND, BARCODE_C25IND, 1}},
        {QStringLiteral("bcCode2_5_matrix"), {BARCODE_C25STANDARD, BARCODE_C25STANDARD, 1}},
        {QStringLiteral("bcCodeCodabar"), {BARCODE_CODABAR, BARCODE_CODABAR, 1}},
        {QStringLiteral("bcCodeMSI"), {BARCODE_MSI_PLESSEY, BARCODE_MSI_PLESSEY, 1}},
        {QStringLiteral("bcCodePostNet"), {BARCODE_POSTNET, BARCODE_POSTNET, 0}},
    };
    return map;
}

// The digits an EAN/UPC symbology needs before zint adds the check digit.
int dataDigits(const QString& barType) {
    if (barType == QLatin1String("bcCodeEAN13"))
        return 12;
    if (barType == QLatin1String("bcCodeEAN8"))
        return 7;
    if (barType == QLatin1String("bcCodeUPC_A"))
        return 11;
    return 0;
}

// Code 128 carries ASCII only: subset A the control characters, digits and capitals (0..95), subset B
// the printable characters with small letters (32..127), subset C pairs of digits. zint would take
// anything else as raw bytes or Latin-1 and print a symbol that scans as something else. The reason
// names the first character the named subsets cannot hold; empty when all fit.
QString code128Problem(const QString& type, const QString& text) {
    const bool subsetA = type.endsWith(QLatin1String("128A"));
    const bool subsetB = type.endsWith(QLatin1String("128B"));
    const bool subsetC = type.endsWith(QLatin1String("128C"));
    const QString sets = subsetA   ? QStringLiteral("набор A Code 128")
                         : subsetB ? QStringLiteral("набор B Code 128")
                         : subsetC ? QStringLiteral("набор C Code 128 (только цифры)")
                                   : QStringLiteral("наборы Code 128");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool fits = subsetC   ? (c >= u'0' && c <= u'9')
                          : subsetA ? c < 96
                          : subsetB ? (c >= 32 && c < 128)
                                    : c < 128;
        if (!fits) {
            const QString shown = c < 32 || c == 127
                                      ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                                      : QString(text[i]);
            return QStringLiteral("символ «%1» (позиция %2) не входит в %3").arg(shown).arg(i + 1).arg(sets);
        }
    }
    if (subsetC && text.size() % 2)
        return QStringLiteral("в наборе C Code 128 число цифр должно быть чётным");
    return {};
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

Qt::Alignment alignmentOf(int halign) {
    switch (halign) {
    case 1:
        return Qt::AlignLeft;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

} // namespace

BarcodeSymbol BarcodeSymbol::encode(const QString& barType, const QString& text, bool calcCheckSum,
                                    bool showText) {
    BarcodeSymbol out;
    // The format's default symbology is Code 39.
    const QString type = barType.isEmpty() ? QStringLiteral("bcCode39") : barType;
    const auto found = symbologies().constFind(type);
    if (found == symbologies().constEnd()) {
        out.error_ = QStringLiteral("тип штрих-кода %1 не поддерживается").arg(type);
        return out;
    }
    if (found->plain == BARCODE_CODE128 || found->plain == BARCODE_CODE128B) {
        const QString problem = code128Problem(type, text);
        if (!problem.isEmpty()) {
            out.error_ = problem;
            return out;
        }
    }
    QByteArray data = text.toUtf8();
    const int digits = dataDigits(type);
    // With its own check digit computed, an EAN/UPC text that already carries one drops it.
    if (calcCheckSum && digits > 0 && data.size() == digits + 1)
        data.chop(1);
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = calcCheckSum ? found->withCheck : found->plain;
    if (calcCheckSum)
        symbol->option_2 = found->checkOption;
    if (symbol->symbology == BARCODE_GS1_128 && data.contains('('))
        symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->show_hrt = showText ? 1 : 0;
    const bool wrongLength = !calcCheckSum && digits > 0 && data.size() != digits + 1;
    const int encoded =
        wrongLength ? ZINT_ERROR_TOO_LONG
                    : ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                      int(data.size()));
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR) {
        const QString why =
            wrongLength ? QStringLiteral("нужно %1 цифр").arg(digits + 1) : QString::fromUtf8(symbol->errtxt);
        out.error_ = QStringLiteral("текст «%1» не годится для %2 (%3)").arg(text, type, why);
        return out;
    }

    // zint's vector units are a fixed multiple of the module; the narrowest bar is one module wide.
    const zint_vector* vector = symbol->vector;
    double unit = 0;
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        unit = unit == 0 ? r->width : std::min<double>(unit, r->width);
    if (unit <= 0) {
        out.error_ = QStringLiteral("текст «%1» не даёт штрихов").arg(text);
        return out;
    }
    QMap<double, int> heights; // the most common bar height is the ordinary bar
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        out.bars.append({r->x / unit, r->y / unit, r->width / unit, r->height / unit});
        ++heights[r->height / unit];
    }
    out.barHeight = std::max_element(heights.begin(), heights.end()).key();
    for (const zint_vector_string* s = vector->strings; s; s = s->next)
        out.texts.append({QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length), s->x / unit,
                          s->y / unit, s->fsize / unit, alignmentOf(s->halign)});
    out.width = vector->width / unit;
    out.height = vector->height / unit;
    return out;
}
