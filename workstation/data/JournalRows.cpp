#include "JournalRows.h"

#include "AnsiText.h"
#include "DisplayText.h"
#include "NumberText.h"
#include "SqlDatabase.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

// The journal query's result columns, in the order of its statement.
enum QueryColumn {
    fId,
    fAcct,
    fQtty,
    fTara,
    fGross,
    fCost,
    fPriceOut,
    fDate,
    fDateExpire,
    fNote,
    fBarCode,
    fCode,
    fName,
    fDesc,
    OperTypeName,
    BoxDateTime,
    BoxDateClose,
    BoxName,
    fUserRealTime,
    UserId,
    UserName,
    fBarCodeBox
};

// What each grid column shows: a query column as read, as a date and time, or as a number with a
// decimal comma; column 5 says "открыт" for a container not closed.
enum class Shown { AsRead, DateTime, Number, ClosingTime };
struct GridColumn {
    QueryColumn column;
    Shown shown;
};
constexpr GridColumn gridColumns[JournalRows::ColumnCount] = {
    {fId, Shown::AsRead},           {OperTypeName, Shown::AsRead},  {fAcct, Shown::AsRead},
    {BoxName, Shown::AsRead},       {BoxDateTime, Shown::DateTime}, {BoxDateClose, Shown::ClosingTime},
    {fName, Shown::AsRead},         {fDesc, Shown::AsRead},         {fCode, Shown::AsRead},
    {fQtty, Shown::Number},         {fGross, Shown::Number},        {fTara, Shown::Number},
    {fPriceOut, Shown::Number},     {fCost, Shown::Number},         {fDate, Shown::DateTime},
    {fDateExpire, Shown::DateTime}, {fNote, Shown::AsRead},         {fUserRealTime, Shown::DateTime},
    {fBarCode, Shown::AsRead},      {UserId, Shown::AsRead},        {UserName, Shown::AsRead},
    {fBarCodeBox, Shown::AsRead},
};

// A text's place in the arena: 40 bits of offset, 24 of length.
constexpr int LengthBits = 24;
constexpr quint64 LengthMask = (quint64(1) << LengthBits) - 1;

quint64 doubleBits(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double bitsDouble(quint64 bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString integerText(qint64 value) {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return QString::fromLatin1(digits, end - digits);
}

} // namespace

// Rows in blocks of a fixed size, so a growing journal never holds twice the room it needs.
struct JournalRows::Block {
    static constexpr int Rows = 1024;
    quint64 values[Rows][ColumnCount];
    quint8 kinds[Rows][ColumnCount];
};

// The texts seen in each column, so a good's or container's text repeated down the journal is kept
// once. A column of texts that hardly repeat (barcodes) stops looking after a few hundred.
struct JournalRows::Interned {
    static constexpr qsizetype Limit = 512;
    struct Column {
        QHash<QByteArray, quint64> seen;
        bool looking = true;
        bool hasLast = false;
        quint64 last = 0;
    };
    std::array<Column, ColumnCount> columns;
};

JournalRows::JournalRows()
    : interned(std::make_unique<Interned>()) {}
JournalRows::~JournalRows() = default;
JournalRows::JournalRows(JournalRows&&) noexcept = default;
JournalRows& JournalRows::operator=(JournalRows&&) noexcept = default;

void JournalRows::clear() {
    rows = 0;
    blocks.clear();
    arena.clear();
    arena.shrink_to_fit();
    interned = std::make_unique<Interned>();
}

void JournalRows::append(JournalRows&& more) {
    if (more.rows == 0)
        return;
    if (rows == 0) {
        *this = std::exchange(more, JournalRows());
        return;
    }
    // The texts of more go to the end of this arena, its places moved by the arena's old size.
    const quint64 shift = quint64(arena.size()) << LengthBits;
    arena += more.arena;
    for (int r = 0; r < more.rows; ++r) {
        const Block& from = *more.blocks[size_t(r / Block::Rows)];
        if (rows % Block::Rows == 0)
            blocks.push_back(std::make_unique<Block>());
        Block& to = *blocks.back();
        const int fromRow = r % Block::Rows;
        const int toRow = rows % Block::Rows;
        for (int c = 0; c < ColumnCount; ++c) {
            to.kinds[toRow][c] = from.kinds[fromRow][c];
            to.values[toRow][c] =
                from.kinds[fromRow][c] == Text ? from.values[fromRow][c] + shift : from.values[fromRow][c];
        }
        ++rows;
    }
    // Texts of more seen again here are not looked up against its rows: the next day's rows mostly
    // repeat few texts, and a copy now and then costs less than merging the tables.
    more.clear();
}

qsizetype JournalRows::bytesUsed() const {
    qsizetype seen = 0;
    for (const Interned::Column& column : interned->columns) {
        for (auto it = column.seen.begin(); it != column.seen.end(); ++it)
            seen += it.key().size() + 48; // the key's own block and the table's entry
    }
    return qsizetype(blocks.size() * sizeof(Block)) + qsizetype(arena.capacity()) + seen;
}

void JournalRows::addText(quint64& value, int column, const char* bytes, qsizetype size) {
    size = std::min<qsizetype>(size, qsizetype(LengthMask));
    Interned::Column& seen = interned->columns[size_t(column)];
    if (seen.hasLast && qsizetype(seen.last & LengthMask) == size &&
        arena.compare(size_t(seen.last >> LengthBits), size_t(size), bytes, size_t(size)) == 0) {
        value = seen.last;
        return;
    }
    if (seen.looking) {
        const QByteArray key = QByteArray::fromRawData(bytes, size);
        const auto found = seen.seen.constFind(key);
        if (found != seen.seen.constEnd()) {
            value = seen.last = found.value();
            seen.hasLast = true;
            return;
        }
    }
    value = (quint64(arena.size()) << LengthBits) | quint64(size);
    arena.append(bytes, size_t(size));
    seen.last = value;
    seen.hasLast = true;
    if (seen.looking) {
        if (seen.seen.size() >= Interned::Limit) {
            seen.looking = false;
            seen.seen = {};
        } else {
            seen.seen.insert(QByteArray(bytes, size), value);
        }
    }
}

void JournalRows::Reader::add(const RawRow& row) {
    if (first) {
        first = false;
        for (int c = 0; c < ColumnCount; ++c) {
            // Only expressions take their kind from the first row; declared columns read value by value.
            expressionKind[size_t(c)] = row.declaredType(c).isEmpty() ? quint8(row.kind(c)) : 0xFF;
        }
    }
    if (rows.rows % Block::Rows == 0)
        rows.blocks.push_back(std::make_unique<Block>());
    Block& block = *rows.blocks.back();
    const int r = rows.rows % Block::Rows;
    for (int c = 0; c < ColumnCount; ++c) {
        quint64& value = block.values[r][c];
        quint8& kind = block.kinds[r][c];
        const quint8 expression = expressionKind[size_t(c)];
        // Declared columns, and expressions whose first row was text, keep each value as it is stored.
        const bool asStored = expression == 0xFF || RawRow::Kind(expression) == RawRow::Kind::Text;
        switch (asStored ? row.kind(c) : RawRow::Kind(expression)) {
        case RawRow::Kind::Null:
            kind = Null;
            value = 0;
            break;
        case RawRow::Kind::Integer:
            kind = Integer;
            value = quint64(row.integer(c));
            break;
        case RawRow::Kind::Real:
            // An expression read as real by its first row takes the general form, a stored real its own.
            kind = asStored ? Real : RealExpression;
            value = doubleBits(row.real(c));
            break;
        case RawRow::Kind::Text: {
            kind = Text;
            const QByteArrayView bytes = row.bytes(c);
            rows.addText(value, c, bytes.data(), bytes.size());
            break;
        }
        }
    }
    ++rows.rows;
}

QString JournalRows::storedText(int row, int column) const {
    const Block& block = *blocks[size_t(row / Block::Rows)];
    const int r = row % Block::Rows;
    const quint64 value = block.values[r][column];
    switch (Kind(block.kinds[r][column])) {
    case Null:
        return {};
    case Integer:
        return integerText(qint64(value));
    case Real:
        return NumberText::storedRealForm(bitsDouble(value));
    case RealExpression:
        return NumberText::generalForm(bitsDouble(value));
    case Text:
        return AnsiText::decode(
            QByteArrayView(arena.data() + (value >> LengthBits), qsizetype(value & LengthMask)));
    }
    return {};
}

std::optional<double> JournalRows::number(int row, int column) const {
    const Block& block = *blocks[size_t(row / Block::Rows)];
    const int r = row % Block::Rows;
    const quint64 value = block.values[r][column];
    switch (Kind(block.kinds[r][column])) {
    case Integer:
        return double(qint64(value));
    case Real:
    case RealExpression:
        return bitsDouble(value);
    case Null:
    case Text:
        break;
    }
    return std::nullopt;
}

QString JournalRows::text(int row, int column) const {
    if (row < 0 || row >= rows || column < 0 || column >= ColumnCount)
        return {};
    const GridColumn& shown = gridColumns[column];
    // A date stored as a number goes to its text straight from the number, not written out and read back:
    // the journal's export makes five of them a row.
    if (shown.shown == Shown::DateTime || shown.shown == Shown::ClosingTime) {
        if (const std::optional<double> serial = number(row, shown.column)) {
            if (shown.shown == Shown::ClosingTime && *serial == 0)
                return QStringLiteral("открыт");
            return DisplayText::dateTime(*serial);
        }
    }
    QString stored = storedText(row, shown.column);
    switch (shown.shown) {
    case Shown::AsRead:
        return stored;
    case Shown::DateTime:
        return DisplayText::dateTime(stored);
    case Shown::Number:
        return DisplayText::decimalComma(stored);
    case Shown::ClosingTime:
        return stored.isEmpty() || stored == u"0" || stored == u"0.0" ? QStringLiteral("открыт")
                                                                      : DisplayText::dateTime(stored);
    }
    return stored;
}
