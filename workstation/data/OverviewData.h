#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

class SqlDatabase;

// What a period's packing adds up to, summed by the engine (never the period's rows read into the
// program), on a file or on the server with every station's items. Packed items count by the time they
// were written, as in the journal.
namespace OverviewData {

struct Query {
    // The period, both ends included.
    QDateTime from;
    QDateTime to;
    // Optional filters; 0 takes every good, operator or container type. A container type leaves out the
    // items packed outside containers.
    qint64 goodId = 0;
    qint64 operatorId = 0;
    qint64 containerTypeId = 0;
    // The day whose items are counted minute by minute; none when invalid.
    QDate minuteDay;
};

// A period within one day is shown hour by hour, a longer one day by day.
enum class Step { Hour, Day };
Step stepFor(const QDateTime& from, const QDateTime& to);

// The items of one step, one operator and one good.
struct Cell {
    int step = 0;
    qint64 operatorId = 0;
    qint64 goodId = 0;
    qint64 items = 0;
    double net = 0;
    double gross = 0;
    // Each item's net × price rounded to kopecks, then summed, as a container's summary does.
    double cost = 0;
};

struct Figures {
    Step step = Step::Hour;
    // Step 0 begins at the start of the period's first day; none for a period that ends before it begins.
    int stepCount = 0;
    QDate firstDay;
    std::vector<Cell> cells;
    QHash<qint64, QString> goodNames;
    QHash<qint64, QString> operatorNames;
    // Containers opened and closed in the period (by their opener, of the type, holding the good).
    qint64 containersOpened = 0;
    qint64 containersClosed = 0;
    // 1440 counts, from 00:00, for the minute day; empty without one.
    std::vector<qint64> itemsPerMinute;
};

// What the filters offer: every good, operator and container type, as id and name in the order of the names.
struct Choice {
    qint64 id = 0;
    QString name;
};
struct Choices {
    std::vector<Choice> goods;
    std::vector<Choice> operators;
    std::vector<Choice> containerTypes;
};
Choices readChoices(SqlDatabase& connection);

// Runs the period's aggregating statements on the connection; throws DbError. The names of goods and
// operators are those of the lists given, or read from the catalogue.
Figures read(SqlDatabase& connection, const Query& query, const Choices& names);
Figures read(SqlDatabase& connection, const Query& query);

} // namespace OverviewData
