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
    int Add(TQdDbConnectionInfo* item);                  // the index it went to
    int Add(std::unique_ptr<TQdDbConnectionInfo> item);  // always freed with the list
    void Delete(int index);                              // EListError outside the list
    void Clear() { items_.clear(); }

    // Replaces the entries with the connections saved in `fileName`, each made with
    // `createConnections`, and tells whether it did. A missing file changes nothing, and
    // so does one that is not the user's own (a link, or a file another user made or
    // may change: the scrambling keeps no secret from someone who plants a file); a
    // line that cannot be read is skipped; a failure to read the file propagates, the
    // list being empty then.
    bool LoadFromFile(const std::string& fileName, bool createConnections);
    // Replaces the file with one CR LF ended line per entry. The lines carry passwords,
    // so the file is readable by its owner alone, in a folder of the user's own (made
    // when missing); it is replaced atomically, never written through a link planted at
    // its path.
    void SaveToFile(const std::string& fileName) const;
    // Whether an entry has the same kind, server, database, user name, password and
    // port, the texts compared with A to Z folded to lower case.
    bool Exists(const TQdDbConnectionInfo& info) const;

    // The scrambler's key, multiplier and addend, the same for writing and reading.
    TQdCryptorSettings CryptorSettings;

private:
    struct EntryDeleter {
        bool owned = true;
        void operator()(TQdDbConnectionInfo* info) const {
            if (owned) delete info;
        }
    };
    using Entry = std::unique_ptr<TQdDbConnectionInfo, EntryDeleter>;

    bool ownsObjects_;
    std::vector<Entry> items_;
};

// Where the recent-connections file lives: the executable's file name with the
// extension ".dtc", in the user's own folder beside the temporary files (on Windows the
// user's temporary folder itself; elsewhere, where all users share that folder, a
// subfolder of it for the user alone, named after the executable and the user's id).
std::string RecentConnectionsFileName();
// Where versions before that kept it: the same name in the temporary folder itself. Read
// while nothing has been saved at RecentConnectionsFileName() yet; the same place on
// Windows.
std::string EarlierRecentConnectionsFileName();
