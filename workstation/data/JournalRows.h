#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RawRow;

// The journal's rows as the engine gave them: numbers kept as numbers and texts as their Windows-1251
// bytes (a text repeated down a column, as a good's name or a container's, kept once), about 200 bytes
// a row. The text a cell shows is made when it is painted or exported, and is the text the journal grid
// of ShowJurnal holds.
class JournalRows {
public:
    // The journal grid's 22 columns ("№" … "Штрих-код контейнера").
    static constexpr int ColumnCount = 22;

    JournalRows();
    ~JournalRows();
    JournalRows(JournalRows&&) noexcept;
    JournalRows& operator=(JournalRows&&) noexcept;
    JournalRows(const JournalRows&) = delete;
    JournalRows& operator=(const JournalRows&) = delete;

    int rowCount() const { return rows; }
    // The shown text of a cell; empty outside the rows.
    QString text(int row, int column) const;
    // Drops every row.
    void clear();
    // Moves the rows of more to the end; more is left empty.
    void append(JournalRows&& more);
    // The memory the rows take, for the benchmark's bytes a row.
    qsizetype bytesUsed() const;

    // Reads the rows of one journal statement, whose result columns are those of the journal query in its
    // order. The first row of the statement decides how its expression columns read (as for every query).
    class Reader {
    public:
        explicit Reader(JournalRows& rows)
            : rows(rows) {}
        void add(const RawRow& row);

    private:
        JournalRows& rows;
        bool first = true;
        std::array<quint8, ColumnCount> expressionKind{};
    };

private:
    struct Block;
    // How a stored value reads: as the engine's text of a declared column (a real keeps its ".0"), or by
    // the expression rule (a real in the general floating form).
    enum Kind : quint8 { Null, Integer, Real, RealExpression, Text };
    struct Interned;

    void addText(quint64& value, int column, const char* bytes, qsizetype size);
    QString storedText(int row, int column) const;
    // A stored integer or real as a number; none for a text or a null.
    std::optional<double> number(int row, int column) const;

    int rows = 0;
    std::vector<std::unique_ptr<Block>> blocks;
    std::string arena; // the bytes of every text, one after another
    std::unique_ptr<Interned> interned;
};
