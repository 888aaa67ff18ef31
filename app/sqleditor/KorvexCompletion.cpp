// What the completion popup offers, and how its items are drawn.
#include <QPainter>
#include <QStyleOptionViewItem>
#include <string_view>

#include "CompletionPopup.h"
#include "KorvexCtrls.h"
#include "QdServerKind.h"
#include "QdStringUtils.h"

namespace {

// Kind tags are kept in itemKinds_ in step with the items; CompletionPaintItem compares them to
// choose an icon.
constexpr const char* kTable = "TABLE";
constexpr const char* kFunc = "FUNC";
constexpr const char* kProc = "PROC";
constexpr const char* kField = "FIELD";
constexpr const char* kVar = "VAR";

// A word as it is looked up: without the brackets and quotes of quoted names.
std::string Cleaned(const std::string& word) { return RemoveChars(word, {'[', ']', '"', '`'}); }

// Only the letters A to Z are lowered, as the item filter has always compared.
std::string LowerAsciiLetters(std::string text) {
    // Bytes outside A to Z stay unchanged, so non-ASCII letters must match exactly.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool HasBlank(const std::string& text) { return text.find(' ') != std::string::npos; }

std::string WithoutAt(const std::string& variable) { return RemoveChars(variable, {'@'}); }

}  // namespace

// Fields and variables are added unfiltered. Other items must start with the typed text, compared
// case-insensitively: rfind at 0 tests for a prefix, so "Cu" matches "customers" but not
// "accounts". A field with a blank is quoted for the server type. Each item and its kind are
// pushed together so their indices stay aligned.
void TKorvexPageControl::AddItem(const std::string& item, const char* kind, const std::string& typed) {
    const std::string_view kindName(kind);
    const bool always = kindName == kField || kindName == kVar;
    if (!always && LowerAsciiLetters(item).rfind(LowerAsciiLetters(typed), 0) != 0) return;
    completion_->ItemList().push_back(kindName == kField && HasBlank(item) ? QuoteIdentifier(DbType(), item) : item);
    itemKinds_.Add(kind);
}

// Only the first two parts are used. For "o.na", the table is "o" and the prefix is "na". When "o"
// is not a table name it is looked up as an alias, and when neither is found nothing is added.
void TKorvexPageControl::AddFieldItems(const std::string& word, const std::string& typed) {
    const TArrayOfString parts = Explode(word, '.');
    std::string table = parts.empty() ? std::string() : parts[0];
    const std::string prefix = parts.size() > 1 ? parts[1] : std::string();
    if (!IsTableName(table)) table = TableOfAlias(table);
    if (!IsTableName(table)) return;
    TStringList fields;
    GetTableFields(table, prefix, fields);
    for (const std::string& field : fields) AddItem(field, kField, typed);
}

// Both lists are cleared together so their indices match. The result is true only when the full,
// unfiltered list was built. Filtering uses the typed text, while word, with its quoting
// characters removed, only chooses the case.
bool TKorvexPageControl::CollectItems(Listing listing) {
    std::vector<std::string>& items = completion_->ItemList();
    items.clear();
    itemKinds_.Clear();
    const std::string typed = completion_->CurrentString();
    const std::string word = Cleaned(typed);
    TStringList variables;
    FindVariables(ActiveEditorText(), variables);
    // When opening, variables are listed without '@' and come after procedures; when searching,
    // they keep '@' and come before procedures.
    const bool opening = listing == Listing::Opening;
    auto addVariables = [&](auto add) {
        for (const std::string& variable : variables) add(opening ? WithoutAt(variable) : variable);
    };

    if (word.empty()) {
        // Everything, unfiltered; on opening, names with blanks as the server must read them.
        items.reserve(static_cast<size_t>(tableNames_.Count() + funcWords_.Count()));
        for (const std::string& table : tableNames_) {
            std::string name = table;
            if (opening && HasBlank(table) && ServerKindOf(DbType()).editor.completionQuotesNamesWithBlanks)
                name = QuoteIdentifier(DbType(), table);
            items.push_back(std::move(name));
            itemKinds_.Add(kTable);
        }
        auto push = [&](const std::string& item, const char* kind) {
            items.push_back(item);
            itemKinds_.Add(kind);
        };
        for (const std::string& func : funcWords_) push(func, kFunc);
        if (!opening) addVariables([&](const std::string& v) { push(v, kVar); });
        for (const std::string& procedure : procedureNames_) push(procedure, kProc);
        if (opening) addVariables([&](const std::string& v) { push(v, kVar); });
        return true;
    }
    // A period limits the list to the fields of a table or alias.
    if (word.find('.') != std::string::npos) {
        AddFieldItems(word, typed);
        return false;
    }
    for (const std::string& table : tableNames_) AddItem(table, kTable, typed);
    for (const std::string& func : funcWords_) AddItem(func, kFunc, typed);
    addVariables([&](const std::string& v) { AddItem(v, kVar, typed); });
    for (const std::string& procedure : procedureNames_) AddItem(procedure, kProc, typed);
    return false;
}

void TKorvexPageControl::CompletionExecute() { CollectItems(Listing::Opening); }

// After a filtered list, the selection moves to the first item, or to -1 on an empty list, which
// SetPosition turns into no selection. After the full list, the position passed in is kept.
void TKorvexPageControl::CompletionSearchPosition(int& position) {
    if (!CollectItems(Listing::Searching)) position = completion_->ItemList().empty() ? -1 : 0;
}

// Fills a fixed-height row, draws an icon only for fields and procedures, and starts the text 16
// pixels in past the icon column. Kinds and items are bounds-checked separately, so a missing kind
// still lets the text draw.
void TKorvexPageControl::CompletionPaintItem(QPainter& painter, const QStyleOptionViewItem& option, int index) const {
    const QRect rect(option.rect.x(), option.rect.y(), option.rect.width(), TCompletionPopup::kItemHeight);
    const bool selected = option.state & QStyle::State_Selected;
    painter.fillRect(rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if (index >= 0 && index < itemKinds_.Count()) {
        const std::string& kind = itemKinds_[index];
        const QPixmap* icon = kind == kField ? &fieldIcon_ : kind == kProc ? &procIcon_ : nullptr;
        if (icon != nullptr && !icon->isNull()) painter.drawPixmap(rect.topLeft(), *icon);
    }
    const std::vector<std::string>& items = completion_->ItemList();
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(QRect(rect.x() + 16, rect.y(), rect.width() - 16, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(items[static_cast<size_t>(index)]));
}
