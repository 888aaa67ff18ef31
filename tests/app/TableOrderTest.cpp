// The order in which a run takes the ticked tables.
#include <gtest/gtest.h>

#include "TableOrder.h"

namespace {

using Names = std::vector<std::string>;

// Each case gives the ticked names, at the same index the names each one references, and the
// expected parents-first order; for example OrderLines references Orders and Orders references
// Customers, so the list comes back reversed.
TEST(ParentsFirst, PutsEveryTableAfterTheTablesItReferences) {
    const struct {
        const char* what;
        Names names;
        std::vector<Names> referenced;
        // In the last cycle case Teams also references Clubs, so Clubs goes first and the
        // People–Teams cycle then follows in list order.
        Names order;
    } cases[] = {
        {"no keys keep the list order", {"b", "a", "c"}, {{}, {}, {}}, {"b", "a", "c"}},
        {"a child before its parent",
         {"OrderLines", "Orders", "Customers"},
         {{"Orders"}, {"Customers"}, {}},
         {"Customers", "Orders", "OrderLines"}},
        {"names match without regard to case", {"lines", "ORDERS"}, {{"Orders"}, {}}, {"ORDERS", "lines"}},
        {"a reference to itself or to an unlisted table",
         {"Staff", "Orders"},
         {{"Staff"}, {"Customers"}},
         {"Staff", "Orders"}},
        {"a cycle starts with its first table",
         {"People", "Teams", "Audit"},
         {{"Teams"}, {"People"}, {"Teams"}},
         {"People", "Teams", "Audit"}},
        {"a cycle waits for a parent outside it",
         {"People", "Teams", "Clubs"},
         {{"Teams"}, {"People", "Clubs"}, {}},
         {"Clubs", "People", "Teams"}},
        {"nothing ticked", {}, {}, {}},
    };
    // Streaming the case's description into the expectation makes a failing row name itself in the
    // output.
    for (const auto& c : cases) EXPECT_EQ(ParentsFirst(c.names, c.referenced), c.order) << c.what;
}

}  // namespace
