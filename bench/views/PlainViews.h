#pragma once

#include <string>

typedef struct pg_conn PGconn;
typedef struct sqlite3 sqlite3;

// The views as a plain program written straight on the engines' C interfaces would make them: the
// statement the view runs, every row's values kept (texts in one buffer), and the cells the view formats
// turned into UTF-8 text: for the journal the cells of one screen, since its grid makes a cell's text
// only when it is painted; for the container list every cell, as its grid holds them all. It paints
// nothing. What it makes is counted, so no compiler leaves the work out.
class PlainViews {
public:
    // Opens the database file, or connects to the server with a libpq connection string.
    static PlainViews onFile(const std::string& path);
    static PlainViews onServer(const std::string& connection);
    ~PlainViews();
    PlainViews(PlainViews&& other) noexcept;
    PlainViews(const PlainViews&) = delete;
    PlainViews& operator=(const PlainViews&) = delete;
    PlainViews& operator=(PlainViews&&) = delete;

    struct Made {
        long rows = 0;
        long textBytes = 0;
    };
    // The journal of the period between two day serials, shownRows of its cells formatted.
    Made journal(const std::string& statement, double from, double to, int shownRows);
    // The container list of the period, every cell formatted (the file only).
    Made containers(const std::string& statement, double from, double to);

private:
    PlainViews() = default;
    sqlite3* file = nullptr;
    PGconn* server = nullptr;
};
