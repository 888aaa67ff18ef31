/*
 * Checks the table description AddTable builds for the service's Products table: three typed
 * fields from the column route, a bracket-quoted SELECT as its SQL, and a query whose Open fetches
 * the display SELECT instead of the text given. It also checks that asking for the text columns of
 * a web-service table answers none and sends no request.
 */
#include <string>

#include "QdCatalog.h"
#include "QdQuery.h"
#include "QdTableInfo.h"
#include "WebServiceFixture.h"
#include "data/DataSet.h"
#include "data/Field.h"

namespace {

using WebServiceTables = WebServiceDescription;

TEST_F(WebServiceTables, AddTableBuildsATableWhoseQueryReadsItsRows) {
    TQdTableInfos tables(nullptr, &info_);
    TQdTableInfo& table = tables.AddTable(info_.Schema(), "Products", false);

    ASSERT_EQ(table.AllFields().Count(), 3);
    // Field types come from the type names, without a probe request.
    EXPECT_EQ(table.AllFields().Items(0).DataType, ftInteger);
    EXPECT_EQ(table.AllFields().Items(1).FieldName, "name");
    EXPECT_EQ(table.AllFields().Items(1).DataType, ftString);
    // The fake service describes price as "price:DECIMAL:0", which maps to ftFloat.
    EXPECT_EQ(table.AllFields().Items(2).DataType, ftFloat);
    EXPECT_EQ(table.SQL(), "SELECT * FROM [Products]");
    ASSERT_FALSE(table.SQLForDisplay.empty());

    TQdQuery& query = *table.Query();
    EXPECT_EQ(query.SQL()->Text(), "SELECT * FROM [Products]\r\n");
    EXPECT_EQ(query.GetDataset()->Name(), "ProductsData");

    service_.ClearLog();
    query.Open(table.SQL());
    EXPECT_EQ(OnlyRequest().body, TQdHttpUtils::QueryBody(table.SQLForDisplay));
    ASSERT_EQ(query.RecordCount(), 2);
    query.Next();
    EXPECT_EQ(query.FieldByName("name").AsString(), "Jam");  // the columns keep the table's names
}

TEST_F(WebServiceTables, TheTextColumnProbeFindsNoColumnsAndSendsNothing) {
    EXPECT_TRUE(GetTextColumnNames(info_, "Products")->IsEmpty());
    EXPECT_TRUE(service_.Requests().empty());
}

}  // namespace
