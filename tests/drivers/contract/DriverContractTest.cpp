#include "DriverContract.h"

namespace drivercontract {
namespace {

// Names that would end, extend or change a literal written into the statement's text,
// on one server kind or another.
const std::vector<std::string> kAwkwardNames = {
    "O'Brien", "two '' quotes", "back\\slash", "back\\' quote", "x'; DELETE FROM contract_names; --", "Ünïcödé ✓", "",
};


// Each mode the kind's sessions may be in, the default first, on a connection of its own.
std::vector<std::unique_ptr<drivers::Connection>> ConnectionsInEveryMode(const Kind& kind) {
    std::vector<std::unique_ptr<drivers::Connection>> connections;
    connections.push_back(kind.open());
    for (const std::string& mode : kind.otherSessionModes) {
        connections.push_back(kind.open());
        connections.back()->Execute(mode);
    }
    return connections;
}

void FillNames(drivers::Connection& db) {
    db.Execute("CREATE TABLE contract_names (name VARCHAR(100))");
    auto insert = db.Prepare("INSERT INTO contract_names (name) VALUES (" + db.ParameterMarker(0) + ")");
    for (const std::string& name : kAwkwardNames) insert->Execute({TVariant(name)});
}

TEST_P(DriverContract, BoundValuesFindTheirRowWhateverTheyHold) {
    for (const auto& db : ConnectionsInEveryMode(GetParam())) {
        FillNames(*db);
        const std::string sql = "SELECT name FROM contract_names WHERE name = " + db->ParameterMarker(0);
        for (const std::string& name : kAwkwardNames) {
            auto result = db->Execute(sql, {TVariant(name)});
            EXPECT_EQ(AllRows(*result), (Rows{{TVariant(name)}})) << name;
        }
        auto count = db->Execute("SELECT COUNT(*) FROM contract_names", {});
        EXPECT_EQ(AllRows(*count)[0][0].ToString(), std::to_string(kAwkwardNames.size())) << "nothing was run";
    }
}

TEST_P(DriverContract, SeveralValuesGoToTheirOwnMarkers) {
    const auto db = GetParam().open();
    FillNames(*db);
    auto result = db->Execute("SELECT COUNT(*) FROM contract_names WHERE name = " + db->ParameterMarker(0) + " AND " +
                                  db->ParameterMarker(1) + " = 'O''Brien'",
                              {TVariant("back\\slash"), TVariant("O'Brien")});
    EXPECT_EQ(AllRows(*result)[0][0].ToString(), "1");
}

TEST_P(DriverContract, ABoundStatementWithoutRowsCountsWhatItChanged) {
    const auto db = GetParam().open();
    FillNames(*db);
    auto result = db->Execute(
        "UPDATE contract_names SET name = " + db->ParameterMarker(0) + " WHERE name = " + db->ParameterMarker(1),
        {TVariant("renamed"), TVariant("O'Brien")});
    EXPECT_TRUE(result->Columns().empty());
    EXPECT_EQ(db->RowsAffected(), 1);
    auto renamed = db->Execute("SELECT COUNT(*) FROM contract_names WHERE name = " + db->ParameterMarker(0),
                               {TVariant("renamed")});
    EXPECT_EQ(AllRows(*renamed)[0][0].ToString(), "1");
}

TEST_P(DriverContract, TooFewOrTooManyValuesAreRefusedAndTheConnectionGoesOn) {
    const auto db = GetParam().open();
    FillNames(*db);
    const std::string sql = "SELECT name FROM contract_names WHERE name = " + db->ParameterMarker(0);
    EXPECT_THROW(db->Execute(sql, {}), drivers::DriverError);
    EXPECT_THROW(db->Execute(sql, {TVariant("a"), TVariant("b")}), drivers::DriverError);
    EXPECT_EQ(AllRows(*db->Execute(sql, {TVariant("O'Brien")})).size(), 1u);
}

}  // namespace
}  // namespace drivercontract
