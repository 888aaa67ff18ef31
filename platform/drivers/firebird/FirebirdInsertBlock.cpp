#include "FirebirdInsertBlock.h"

#include <algorithm>
#include <optional>

#include "FirebirdTypes.h"

namespace drivers::firebird {

namespace {

// Past a few dozen rows a round trip more or less no longer shows; the server allows
// 255 tables' worth of INSERTs in one statement.
constexpr size_t kMostRows = 32;
// Well within what a statement's text may hold.
constexpr size_t kLongestText = 60000;

std::string InputName(size_t index) { return "P" + std::to_string(index); }

}  // namespace

std::unique_ptr<InsertBlock> InsertBlock::Prepare(std::shared_ptr<Session> session, const std::string& insertInto,
                                                  const std::vector<Parameters::Target>& types, isc_tr_handle* tr) {
    if (types.empty()) return nullptr;
    std::vector<std::string> declared;
    for (const Parameters::Target& type : types) {
        std::optional<std::string> sql = DeclaredType(type.type, type.subtype, type.scale, type.length);
        if (!sql) return nullptr;
        declared.push_back(std::move(*sql));
    }
    // One row's share of the text, its inputs' names counted at their longest.
    size_t rowText = insertInto.size() + 20;
    for (const std::string& type : declared)
        rowText += type.size() + 2 * InputName(kMostRows * types.size()).size() + 10;
    const size_t rows = std::min(kMostRows, kLongestText / rowText);
    if (rows < 2) return nullptr;

    std::string inputs, body;
    for (size_t row = 0, index = 0; row < rows; ++row) {
        body += insertInto + " VALUES (";
        for (size_t column = 0; column < types.size(); ++column, ++index) {
            inputs.append(index ? ", " : "")
                .append(InputName(index))
                .append(" ")
                .append(declared[column])
                .append(" = ?");
            body.append(column ? ", :" : ":").append(InputName(index));
        }
        body += ");\n";
    }
    auto statement =
        std::make_unique<Statement>(std::move(session), "EXECUTE BLOCK (" + inputs + ") AS BEGIN\n" + body + "END", tr);
    return std::unique_ptr<InsertBlock>(new InsertBlock(std::move(statement), rows));
}

}  // namespace drivers::firebird
