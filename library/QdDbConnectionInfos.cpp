/*
 * Keeps an ordered list of connection descriptions and moves it to and from a file of scrambled
 * lines. LoadFromFile reads the whole file and splits it into lines. ReadLine decrypts each line
 * with CryptorSettings, splits it into key=value items and fills a new entry. SaveToFile encrypts
 * each entry's connection string with the same settings, so writer and reader must share
 * CryptorSettings. Each entry carries its own deleter flag, so one list can hold entries it frees
 * beside entries it does not.
 */
#include "QdDbConnectionInfos.h"

#include <charconv>
#include <optional>

#include "QdFileNames.h"
#include "QdSavedLine.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "data/TextScan.h"
#include "sys/FileSystem.h"
#include "sys/PrivateFiles.h"

namespace {

// The value of the first "key=value" item whose key matches without regard to case;
// empty text when no item has that key.
std::string ItemValue(const std::vector<std::string>& items, const std::string& key) {
    // Only the first '=' splits an item, so "aPassword=a=b" gives "a=b". Items without any '=' are
    // passed over.
    for (const std::string& item : items) {
        const std::string::size_type equals = item.find('=');
        if (equals != std::string::npos && textscan::EqualsIgnoreCase(item.substr(0, equals), key))
            return item.substr(equals + 1);
    }
    return {};
}

// A signed decimal 32-bit integer and nothing else around it.
std::optional<int32_t> ParseDecimal(const std::string& text) {
    // std::from_chars accepts a leading '-' but not '+', so a single '+' is stepped over by hand
    // and a sign after it is refused. "+42" gives 42 and "-7" gives -7. "+-3", "+", "", "12a" and
    // "3000000000" (beyond 32 bits) give nothing.
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return std::nullopt;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// A missing key counts as not decimal, because ItemValue gives empty text for it. ReadLine
// therefore refuses a line without aDbType or aPort.
int32_t RequireDecimal(const std::vector<std::string>& items, const std::string& key) {
    const std::optional<int32_t> value = ParseDecimal(ItemValue(items, key));
    if (!value) throw EConvertError("\"" + key + "\" is not a decimal integer");
    return *value;
}

std::unique_ptr<TQdDbConnectionInfo> ReadLine(const std::string& line, const TQdCryptorSettings& settings,
                                              bool createConnections) {
    // The items exist only after the whole line is decrypted with the same settings that wrote it.
    const std::vector<std::string> items = SavedLineItems(TQdCryptorEngine::Decrypt(line, settings));
    auto info = std::make_unique<TQdDbConnectionInfo>(createConnections);
    // The kind is kept as read, also outside the named kinds.
    info->SetDbType(static_cast<TQdDatabaseType>(RequireDecimal(items, "aDbType")));
    // Server, database, user name and password may be absent and are then empty text. Only the
    // kind and the port are required.
    info->SetServer(ItemValue(items, "aServer"));
    info->SetDatabase(ItemValue(items, "aDatabase"));
    info->SetUsername(ItemValue(items, "aUsername"));
    info->SetPassword(ItemValue(items, "aPassword"));
    info->SetPort(RequireDecimal(items, "aPort"));
    return info;
}

}  // namespace

TQdDbConnectionInfos::TQdDbConnectionInfos(bool ownsObjects) : ownsObjects_(ownsObjects) {}

TQdDbConnectionInfo& TQdDbConnectionInfos::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    return *items_[static_cast<std::size_t>(index)];
}

int TQdDbConnectionInfos::Add(TQdDbConnectionInfo* item) {
    // The deleter copies ownsObjects_ at this moment, so each entry keeps the ownership it was
    // added with.
    items_.emplace_back(item, EntryDeleter{ownsObjects_});
    return Count() - 1;
}

int TQdDbConnectionInfos::Add(std::unique_ptr<TQdDbConnectionInfo> item) {
    // The entry always owns the released pointer, whatever ownsObjects_ says.
    items_.emplace_back(item.release(), EntryDeleter{true});
    return Count() - 1;
}

void TQdDbConnectionInfos::Delete(int index) {
    // Called only for its bounds check: it throws EListError before erase could be given an
    // invalid iterator.
    Items(index);
    items_.erase(items_.begin() + index);
}

bool TQdDbConnectionInfos::LoadFromFile(const std::string& fileName, bool createConnections) {
    std::optional<std::string> content;
    // A read failure clears the list before rethrowing, so the caller sees an empty list rather
    // than the old entries.
    try {
        content = sys::ReadOwnFile(fileName);
    } catch (const std::exception&) {
        Clear();
        throw;
    }
    // An empty optional returns false and keeps the old entries.
    if (!content) return false;
    // The list is cleared only once the file has been read, so the new entries come from that file
    // alone.
    Clear();
    TStringList lines;
    lines.SetText(*content);
    for (const std::string& line : lines) {
        try {
            Add(ReadLine(line, CryptorSettings, createConnections));
        } catch (const std::exception&) {
            // An unreadable line (damaged, or written with other scrambler settings)
            // costs only that entry.
        }
    }
    return true;
}

void TQdDbConnectionInfos::SaveToFile(const std::string& fileName) const {
    std::string content;
    for (const Entry& item : items_) {
        // Each line ends with CR LF. LoadFromFile hands the text to TStringList::SetText and
        // decrypts each resulting line, so what GetConnectionString writes must split into the
        // key=value items ReadLine looks for.
        content += TQdCryptorEngine::Encrypt(item->GetConnectionString(), CryptorSettings);
        content += "\r\n";
    }
    sys::WritePrivateFile(fileName, content);
}

// Kind and port compare exactly and the four texts ignore case, so servers "DB1" and "db1" count
// as the same.
bool TQdDbConnectionInfos::Exists(const TQdDbConnectionInfo& info) const {
    for (const Entry& item : items_) {
        if (item->DbType() == info.DbType() && textscan::EqualsIgnoreCase(item->Server(), info.Server()) &&
            textscan::EqualsIgnoreCase(item->Database(), info.Database()) &&
            textscan::EqualsIgnoreCase(item->Username(), info.Username()) &&
            textscan::EqualsIgnoreCase(item->Password(), info.Password()) && item->Port() == info.Port())
            return true;
    }
    return false;
}

namespace {

std::string ExecutableName() { return ExtractFileName(sys::ExecutablePath()); }

}  // namespace

// The extension is dropped for the folder name and replaced by ".dtc" for the file. "tool.exe"
// gives PrivateTempDirectory("tool") followed directly by "tool.dtc", with no separator added
// between them.
std::string RecentConnectionsFileName() {
    const std::string executable = ExecutableName();
    return sys::PrivateTempDirectory(ChangeFileExt(executable, "")) + ChangeFileExt(executable, ".dtc");
}

// The same file name, placed directly in TempDirectory().
std::string EarlierRecentConnectionsFileName() {
    return sys::TempDirectory() + ChangeFileExt(ExecutableName(), ".dtc");
}
