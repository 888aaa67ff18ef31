/*
 * Answers catalogue questions for a web-service connection by asking the service for its table
 * list and for one table's column list. Each reply is a JSON text turned into a dataset, and the
 * first field of each record is read. Column texts of the form name:type:length become column
 * records, and the primary key is derived from those same columns, so it costs a second column
 * request. Every other question gets a fixed or empty answer without contacting the service. The
 * reader holds only a reference to the connection description, which it marks as the web-service
 * kind on construction.
 */
#include "QdWebserviceMetadata.h"

#include <string_view>
#include <vector>

#include "QdCatalogFields.h"
#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "data/Errors.h"
#include "data/MemDataset.h"
#include "data/TextScan.h"

using catalogfields::ReadWholeNumber;

namespace {

// The text of the first field of every record of the reply, in order.
std::vector<std::string> FirstFieldTexts(const std::string& reply) {
    // An empty reply yields no texts before the field count is checked, so an empty list never
    // raises.
    const std::unique_ptr<TMemDataset> dataset = TQdHttpUtils::JsonToDataset(reply);
    std::vector<std::string> texts;
    if (dataset->IsEmpty()) return texts;
    if (dataset->FieldCount() == 0) throw EDatabaseError("The web service's reply lists records without any value");
    for (dataset->First(); !dataset->Eof(); dataset->Next()) texts.push_back(dataset->Fields(0).AsString());
    return texts;
}

std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type colon = text.find(':', start);
        // When no colon remains, colon is npos and substr takes the rest. So "id:int:4" gives
        // "id", "int", "4", a text without colons gives one part holding it whole, and a trailing
        // colon adds an empty part.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) return parts;
        start = colon + 1;
    }
}

TQdColumn ReadColumnText(const std::string& tableName, const std::string& text) {
    const std::vector<std::string> parts = SplitAtColons(text);
    TQdColumn column;
    // Parts beyond the third are ignored: "a:b:10:x" reads as name a, type b, length 10, while
    // "a:b" raises.
    if (parts.size() < 3 || !ReadWholeNumber(parts[2], column.MaxLength))
        throw EDatabaseError("The web service described a column of table \"" + tableName + "\" as \"" + text +
                             "\", which is not name:type:length");
    column.ColumnName = parts[0];
    column.DataType = parts[1];
    column.AllowNull = true;
    // These are fixed values, since the service's text carries no nullability, precision or scale.
    column.Precision = 2;
    column.Scale = 0;
    return column;
}

}  // namespace

TQdClientWebService::TQdClientWebService(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtWebService); }

std::unique_ptr<TStringList> TQdClientWebService::GetSchemas() {
    return std::make_unique<TStringList>(std::initializer_list<std::string>{"WebService"});
}

std::unique_ptr<TStringList> TQdClientWebService::GetTablenames(const std::string&) {
    auto names = std::make_unique<TStringList>();
    for (const std::string& name : FirstFieldTexts(TQdHttpUtils::RequestTableList(info_))) names->Add(name);
    return names;
}

std::unique_ptr<TStringList> TQdClientWebService::GetPrimaryKeys(const std::string& schema,
                                                                 const std::string& tableName) {
    // Each call sends its own column request; a table with no columns gives no keys.
    const std::unique_ptr<TQdColumns> columns = GetColumns(schema, tableName);
    auto keys = std::make_unique<TStringList>();
    for (const TQdColumn& column : *columns) keys->Add(column.ColumnName);
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdClientWebService::GetForeignKeys(const std::string&, const std::string&) {
    return std::make_unique<TQdForeignKeys>();
}

std::unique_ptr<TQdColumns> TQdClientWebService::GetColumns(const std::string&, const std::string& tableName) {
    auto columns = std::make_unique<TQdColumns>();
    for (const std::string& text : FirstFieldTexts(TQdHttpUtils::RequestColumnList(info_, tableName)))
        columns->Add(ReadColumnText(tableName, text));
    return columns;
}

std::unique_ptr<TQdIndexes> TQdClientWebService::GetIndexes(const std::string&, const std::string&) {
    return std::make_unique<TQdIndexes>();
}

std::unique_ptr<TQdTriggers> TQdClientWebService::GetTriggers(const std::string&, const std::string&) {
    return std::make_unique<TQdTriggers>();
}

std::unique_ptr<TStringList> TQdClientWebService::GetProcedureNames(const std::string&) {
    return std::make_unique<TStringList>();
}

std::unique_ptr<TQdProcedureParams> TQdClientWebService::GetProcedureParams(const std::string&) {
    return std::make_unique<TQdProcedureParams>();
}

std::string TQdClientWebService::GetProcedureText(const std::string&) { return ""; }

std::unique_ptr<TStringList> TQdClientWebService::GetCatalogNames() { return std::make_unique<TStringList>(); }
