#pragma once
#include <string>

// Describing many PostgreSQL tables of 32 columns as the main window does (TQdTableInfos::
// AddTable), with the statements counted by the server itself (pg_stat_statements,
// utility statements included).
struct DescribeMeasure {
    int tables = 0;
    double seconds = 0;
    double statementsPerTable = 0;
    std::string failure;
};

DescribeMeasure MeasureDescribing(int tables, const std::string& scratch);
void PrintDescribing(const DescribeMeasure& measure);
