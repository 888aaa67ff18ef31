#pragma once
#include <memory>
#include <string>
#include <vector>

#include "QdCryptorEngine.h"
#include "QdDbConnectionInfo.h"

// An ordered list of connection descriptions that reads and writes the
// recent-connections file: one scrambled saved-line text per entry.
class TQdDbConnectionInfos {
public:
    // With `ownsObjects` the list frees the entries handed to Add. Entries that the list
    // makes itself (LoadFromFile) have no other owner and are always freed with it.
    explicit TQdDbConnectionInfos(bool ownsObjects = true);
    ~TQdDbConnectionInfos() = default;
    TQdDbConnectionInfos(const TQdDbConnectionInfos&) = delete;
    TQdDbConnectionInfos& operator=(const TQdDbConnectionInfos&) = delete;

    bool OwnsObjects() const { return ownsObjects_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TQdDbConnectionInfo& Items(int index) const;  // EListError outside the list
    TQdDbConnectionInfo& operator[](int index) const { return Items(index); }
    int Add(TQdDbConnectionInfo* item);           // the index it went to
    int Add(std::unique_ptr<TQdDbConnectionInfo> item);  // always freed with the list
    void Delete(int index);                       // EListError outside the list
    void Clear() { items_.clear(); }

    // Replaces the entries with the connections saved in `fileName`, each made with
    // `createConnections`. A missing file changes nothing; a line that cannot be read
    // is skipped; a failure to read the file propagates, the list being empty then.
    void LoadFromFile(const std::string& fileName, bool createConnections);
    // Replaces the file with one CR LF ended line per entry. The lines carry passwords,
    // so the file is readable by its owner alone; it is replaced atomically, never
    // written through a link planted at its path.
    void SaveToFile(const std::string& fileName) const;
    // Whether an entry has the same kind, server, database, user name, password and
    // port, the texts compared with A to Z folded to lower case.
    bool Exists(const TQdDbConnectionInfo& info) const;

    // The scrambler's key, multiplier and addend, the same for writing and reading.
    TQdCryptorSettings CryptorSettings;

private:
    struct EntryDeleter {
        bool owned = true;
        void operator()(TQdDbConnectionInfo* info) const
        {
            if (owned)
                delete info;
        }
    };
    using Entry = std::unique_ptr<TQdDbConnectionInfo, EntryDeleter>;

    bool ownsObjects_;
    std::vector<Entry> items_;
};

// Where the recent-connections file lives: the user's temporary directory and the
// executable's file name with the extension ".dtc".
std::string RecentConnectionsFileName();
