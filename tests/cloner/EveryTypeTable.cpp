/*
 * Sets up an SQLite source table for the cloner tests and provides helpers that copy, compare and
 * probe its columns on another connection. The constructor creates and fills the table through the
 * test database, then opens the description and reads the table into a table list with the real
 * builder. CopyRows and DifferingValues both read the source ordered by Id, and DifferingValues
 * reads the destination the same way, so rows are matched by position. Columns are matched by
 * name, never by index.
 */
#include "EveryTypeTable.h"

#include "QdDatabaseTypes.h"
#include "QdQuery.h"
#include "data/Field.h"

namespace clonertest {

namespace {

// A zero or negative count gives an empty string.
std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Both names are quoted in the dialect of the connection, so the mixed-case names survive on
// servers that fold bare names, and ORDER BY Id fixes the order in which rows are paired.
std::string OrderedSelect(const TQdDbConnectionInfo& info, const std::string& table) {
    const TQdDatabaseType kind = info.DbType();
    return "SELECT * FROM " + QuoteIdentifier(kind, table) + " ORDER BY " + QuoteIdentifier(kind, "Id");
}

}  // namespace

// tables_ receives info_.get(), so info_ must be declared, and therefore built, before tables_;
// the header keeps db_, info_, tables_ in that order.
EveryTypeSource::EveryTypeSource() : info_(db_.Describe()), tables_(nullptr, info_.get()) {
    // Text of more than one byte per character, longer than the lengths that used to
    // be cut to; numbers beyond decimal(12,2) and 32 bits; a fraction of a second.
    const std::string blob = "X'" + Repeated("00FF7F80", 75) + "'";
    // Row 1 fills every column and row 2 sets only Id and ShortText, leaving the others NULL;
    // ShortText gets '' because it is NOT NULL. The BIGINT value is the largest signed 64-bit
    // integer.
    db_.Run({"CREATE TABLE EveryType (Id INTEGER PRIMARY KEY NOT NULL, ShortText VARCHAR(20) NOT NULL, "
             "Notes TEXT, LongLine VARCHAR(9000), Amount DECIMAL(18,4), Fine DECIMAL(30,10), Ratio DOUBLE, "
             "Active BOOLEAN, Born DATE, Alarm TIME, Stamp DATETIME, Data BLOB, Counter BIGINT)",
             "INSERT INTO EveryType VALUES (1, 'Zo\xC3\xAB \xE6\xBC\xA2\xE5\xAD\x97 \xE2\x88\x91 12345678', '" +
                 Repeated("line \xE2\x80\x94 ", 1500) + "', '" + Repeated("\xC3\xA9", 9000) +
                 "', 1234567890.1234, 12345.0123456789, 1.2345678901234567e300, 1, '1899-12-31', "
                 "'13:45:07.1234', '2024-02-29 13:45:07.1234', " +
                 blob + ", 9223372036854775807)",
             "INSERT INTO EveryType (Id, ShortText) VALUES (2, '')"});
    // Opened only after the table exists, so the builder below can find it.
    info_->Open();
    // The returned reference points into tables_, which owns the entry for the lifetime of this
    // object.
    table_ = &tables_.AddTable(info_->Schema(), kEveryType, false);
}

void CopyRows(TQdDbConnectionInfo& source, TQdDbConnectionInfo& destination, const std::string& table) {
    TQdQuery rows(source);
    rows.Open(OrderedSelect(source, table));
    TQdQuery target(destination);
    // A one-row select serves only as a dataset with the destination's columns to insert into.
    target.Open(GetLimitedSelect(destination.DbType(), destination.Schema(), table, 1));
    for (; !rows.Eof(); rows.Next()) {
        target.Insert();
        for (int i = 0; i < rows.FieldCount(); ++i)
            target.FieldByName(rows.Fields(i).FieldName()).SetValue(rows.Fields(i).Value());
        target.Post();
    }
}

std::vector<std::string> DifferingValues(TQdDbConnectionInfo& source, TQdDbConnectionInfo& destination,
                                         const std::string& table) {
    std::vector<std::string> differences;
    TQdQuery expected(source);
    expected.Open(OrderedSelect(source, table));
    TQdQuery actual(destination);
    actual.Open(OrderedSelect(destination, table));
    // The row number starts at 1 to match the message format; actual advances together with
    // expected.
    for (int row = 1; !expected.Eof(); ++row, expected.Next(), actual.Next()) {
        if (actual.Eof()) {
            // Once the destination runs out, every later row would also be missing, so one message
            // is recorded and the loop stops.
            differences.push_back("row " + std::to_string(row) + " is missing");
            break;
        }
        for (int i = 0; i < expected.FieldCount(); ++i) {
            const TField& want = expected.Fields(i);
            const TField& got = actual.FieldByName(want.FieldName());
            // The read value is converted to the source field's type first, so a destination that
            // reports another type for the same value still compares equal.
            const TVariant read = ConvertForField(got.Value(), want.DataType(), want.FieldName());
            if (read != want.Value())
                differences.push_back(want.FieldName() + " row " + std::to_string(row) + ": " +
                                      want.Value().ToString().substr(0, 60) + " != " + read.ToString().substr(0, 60));
        }
    }
    return differences;
}

TFieldType ProbedType(TQdDbConnectionInfo& info, const std::string& table, const std::string& column) {
    TQdQuery probe(info);
    // The select names only the one column, so field 0 is that column.
    probe.Open(GetLimitedFieldSelect(info.DbType(), info.Schema(), table, column, 1));
    return probe.Fields(0).DataType();
}

}  // namespace clonertest
