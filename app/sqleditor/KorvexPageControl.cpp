/*
 * Runs the page control's side of the SQL editor: it wires the shared completion popup to its own
 * handlers, makes and sizes query tabs, and keeps the alias lists that completion reads. Editors
 * report edits through SqlChanged, which reparses either the whole active editor (RefreshAliases)
 * or one line (ParseAliases). Both feed RecordAlias, which keeps aliasTables_ and aliases_ in
 * step: entry i of aliases_ is "alias=table" for table i of aliasTables_. TableOfAlias reads these
 * entries back. Column names come from the server through GetTableFields, which refuses while a
 * statement runs on the page control's own description.
 */
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "CompletionPopup.h"
#include "KorvexCtrls.h"
#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdRegExUtils.h"
#include "QdStringUtils.h"
#include "SqlEditor.h"
#include "data/TextScan.h"

namespace {

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The words of a line as a delimited-text list splits them, at every blank, a word in
// double quotation marks running to its closing mark.
TArrayOfString Words(const std::string& text) { return Explode(text, ' '); }

}  // namespace

// Only the three name lists are sorted; the two alias lists stay in insertion order, since entry i
// of one must match entry i of the other.
TKorvexPageControl::TKorvexPageControl(QWidget* host, TQdDbConnectionInfo& info) : QTabWidget(host), dbInfo_(info) {
    setObjectName("KorvexPageControl");
    tableNames_.SetSorted(true);
    procedureNames_.SetSorted(true);
    funcWords_.SetSorted(true);
    completion_ = new TCompletionPopup(this);
    completion_->onExecute = [this] { CompletionExecute(); };
    completion_->onSearchPosition = [this](int& position) { CompletionSearchPosition(position); };
    completion_->onPaintItem = [this](QPainter& painter, const QStyleOptionViewItem& option, int index) {
        CompletionPaintItem(painter, option, index);
    };
}

// Tabs are walked from the last index. A tab that leaves through OutliveThePageControl drops out
// of the page list, and walking backwards keeps the indices still to visit valid.
TKorvexPageControl::~TKorvexPageControl() {
    // A host may free its page control while a statement still runs: that tab keeps its
    // query and description until the statement has reported back.
    for (int i = count() - 1; i >= 0; --i) {
        auto* tab = qobject_cast<TKorvexTabSheet*>(widget(i));
        if (tab != nullptr && tab->HasWorker()) tab->OutliveThePageControl();
    }
}

TQdDatabaseType TKorvexPageControl::DbType() const { return dbInfo_.DbType(); }

int TKorvexPageControl::EditorFontSize(double pixelsPerInch) {
    // Densities below 96 keep the scale at 1, so 72 ppi still gives 12 points. 144 ppi gives 1 +
    // 48 / 192 = 1.25, which is 15 points.
    const double scale = std::max(1.0, 1.0 + (pixelsPerInch - 96.0) / 192.0);
    const double size = 12.0 * scale;
    const double below = std::floor(size);
    const double fraction = size - below;
    if (fraction > 0.5) return static_cast<int>(below) + 1;
    if (fraction < 0.5) return static_cast<int>(below);
    // An exact half goes to the even neighbour. 120 ppi gives 12 × 1.125 = 13.5, and odd 13
    // becomes 14. 168 ppi gives 16.5, which stays 16.
    return static_cast<int>(below) % 2 == 0 ? static_cast<int>(below) : static_cast<int>(below) + 1;
}

TKorvexTabSheet* TKorvexPageControl::AddTab() {
    auto* tab = new TKorvexTabSheet(*this);
    addTab(tab, tab->windowTitle());
    if (highlighter_ != nullptr) tab->Editor()->setLexer(highlighter_);
    setCurrentWidget(tab);
    const QScreen* shown = screen();
    // The density is logical dots per inch times the device pixel ratio, so 96 at a ratio of 1.5
    // counts as 144 and gives 15 points. With no screen the base 12 points are used.
    const double pixelsPerInch = shown != nullptr ? shown->logicalDotsPerInch() * shown->devicePixelRatio() : 96.0;
    tab->Editor()->SetFontSize(EditorFontSize(pixelsPerInch));
    return tab;
}

TKorvexTabSheet* TKorvexPageControl::ActiveTab() const { return qobject_cast<TKorvexTabSheet*>(currentWidget()); }

bool TKorvexPageControl::IsExecuting() const {
    for (int i = 0; i < count(); ++i) {
        const auto* tab = qobject_cast<const TKorvexTabSheet*>(widget(i));
        if (tab != nullptr && tab->HasWorker()) return true;
    }
    return false;
}

void TKorvexPageControl::OpenCompletion() {
    if (TKorvexTabSheet* tab = ActiveTab()) completion_->Execute(*tab->Editor());
}

void TKorvexPageControl::SqlChanged(const std::string& text) {
    // An empty string asks for a full reparse. A paste sends one, and so does an edit on an empty
    // caret line, since EditorChange passes that line's text.
    if (text.empty())
        RefreshAliases();
    else
        ParseAliases(text);
}

std::string TKorvexPageControl::ActiveEditorText() const {
    const TKorvexTabSheet* tab = ActiveTab();
    return tab != nullptr ? tab->Editor()->Text() : std::string();
}

void TKorvexPageControl::RefreshAliases() {
    // Both lists are emptied first, so a blank editor or no active tab leaves no aliases at all.
    aliases_.Clear();
    aliasTables_.Clear();
    const TKorvexTabSheet* tab = ActiveTab();
    if (tab == nullptr) return;
    // The view points into the editor's own buffer, so nothing in this loop may change the
    // editor's text.
    const std::string_view text = tab->Editor()->TextBytes();
    if (textscan::TrimBlanks(text).empty()) return;
    // Splits at line feeds and drops a trailing carriage return, so CRLF text gives the same
    // lines. The piece after a final line feed is blank, and ParseAliases ignores it.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ParseAliases(line);
        start = end + 1;
    }
}

bool TKorvexPageControl::IsTableName(const std::string& name) const { return tableNames_.IndexOf(name) >= 0; }

void TKorvexPageControl::ParseAliases(const std::string& text) {
    if (textscan::TrimBlanks(text).empty()) return;
    const std::vector<char> quoteChars{'[', ']', '"', '`'};
    const TArrayOfString words = Words(text);
    // A word that is a known table name, once brackets, quotes and backticks are stripped, takes
    // the next non-empty word as its alias. In "from [Orders] o", "[Orders]" becomes "Orders" and
    // records "o".
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string table = RemoveChars(words[i], quoteChars);
        if (IsTableName(table) && !words[i + 1].empty()) RecordAlias(table, words[i + 1]);
    }
    // A bracketed name with blanks splits into several words above, so it is found here instead.
    // For "from [Order Details] od", the name is located, the character after it is skipped, and
    // the first non-blank word that follows, "od", is recorded.
    TStringList bracketed;
    FindBracketedNames(text, bracketed);
    for (const std::string& name : bracketed) {
        const std::string table = RemoveChars(name, quoteChars);
        if (!IsTableName(table)) continue;
        const size_t at = text.find(table);
        if (at == std::string::npos) continue;
        // The character right after the name, normally its closing bracket, is skipped.
        const size_t after = at + table.size() + 1;
        if (after > text.size()) continue;
        for (const std::string& word : Words(text.substr(after))) {
            if (textscan::TrimBlanks(word).empty()) continue;
            RecordAlias(table, word);
            break;
        }
    }
}

void TKorvexPageControl::RecordAlias(const std::string& tableName, const std::string& alias) {
    const std::string entry = alias + "=" + tableName;
    // Each table keeps one alias. A later alias of the same table overwrites the entry at the same
    // index, so "o=Orders" followed by alias "x" leaves "x=Orders".
    const int index = aliasTables_.IndexOf(tableName);
    if (index < 0) {
        aliasTables_.Add(tableName);
        aliases_.Add(entry);
    } else {
        aliases_.Put(index, entry);
    }
}

std::string TKorvexPageControl::TableOfAlias(const std::string& alias) const {
    for (const std::string& entry : aliases_) {
        const size_t equals = entry.find('=');
        // Letter case is ignored and the first matching entry wins: "O" finds "o=Orders" and
        // yields "Orders".
        if (equals != std::string::npos && textscan::EqualsIgnoreCase(std::string_view(entry).substr(0, equals), alias))
            return entry.substr(equals + 1);
    }
    return {};
}

void TKorvexPageControl::GetTableFields(const std::string& tableName, const std::string& fieldPrefix,
                                        TStringList& list) {
    // An SQLite tab runs its statements on this very description, and the library serves
    // one thread at a time.
    if (StatementRunsOn(dbInfo_))
        throw std::runtime_error("The columns of " + tableName +
                                 " cannot be read while a statement is running on this connection. "
                                 "Try again when it has finished.");
    std::unique_ptr<TStringList> names;
    try {
        names = GetColumnNames(dbInfo_, tableName);
    } catch (...) {
        // The failure is shown; the description must stay fit for its owner's next read.
        RecoverAfterDroppedFailure(dbInfo_);
        // Recovery runs before the exception goes on to the caller.
        throw;
    }
    // The prefix is trimmed and compared regardless of case. " ord" keeps "OrderID" and drops
    // "CustomerID".
    const std::string_view prefix = textscan::TrimBlanks(fieldPrefix);
    for (const std::string& name : *names)
        if (prefix.empty() || (name.size() >= prefix.size() &&
                               textscan::EqualsIgnoreCase(std::string_view(name).substr(0, prefix.size()), prefix)))
            list.Add(name);
}

void TKorvexPageControl::FindVariables(const std::string& text, TStringList& list) {
    // "\B@\w*\b" with a greedy "\w*": an "@" not preceded by a word character, followed
    // by a whole word. The list is cleared first, as a list of matches is.
    list.Clear();
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        // An "@" right after a word character is skipped, and so is a lone "@". In "b@x and @ id
        // @id" only "@id" is listed.
        if (at > 0 && IsWordChar(text[at - 1])) continue;
        size_t end = at + 1;
        while (end < text.size() && IsWordChar(text[end])) ++end;
        if (end == at + 1) continue;
        list.Add(text.substr(at, end - at));
        // The next search resumes right after the listed word.
        at = end - 1;
    }
}

void TKorvexPageControl::FindBracketedNames(const std::string& text, TStringList& list) {
    TStringList* matches = &list;
    // The lazy ".*?" stops at the first closing bracket, so "[a] x [b]" yields two matches rather
    // than one spanning both.
    TQdRegExUtils::GetMatches(text, R"(\[(.*?)\])", matches);
}
