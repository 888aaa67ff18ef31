#pragma once
#include <cstdint>
#include <string>

class TQdDbConnectionInfo;
class TQdQuery;

// The rows a copy reads from its source, walked once from the first to the last.
//
// Opens `query` (over `info`) on `select` and gives the number of rows it holds. Where a
// server engine reads them, the server counts them first, through the same connection,
// and they are then read forward only: the copy holds one source row at a time however
// large the table, and still knows their number before the first row, for its progress.
// A statement the server cannot count so (one that cannot stand inside a FROM clause) is
// read whole, as any query reads it, and its rows are counted as they are held; so are
// the rows of the buffer engine, which holds them whole anyway, and of an SQLite file
// that is the `destination`'s too: a read still open there would hold the file's lock
// that each of the destination's commits waits for.
int64_t OpenRowsToCopy(TQdQuery& query, TQdDbConnectionInfo& info, const std::string& select,
                       const TQdDbConnectionInfo& destination);

// Whether rows read over `source` come through the driver objects of `destination`, so
// that reading them uses the destination's own connection.
bool ReadsOnConnectionOf(const TQdDbConnectionInfo& source, const TQdDbConnectionInfo& destination);

// Moves `query` to its next row. A row that cannot be read (the server gave up on the
// statement part-way, the connection was lost) ends the walk with an error naming the
// last row read, so a copy cut short is never taken for a whole one.
void NextRowToCopy(TQdQuery& query);
