// Mapping files: what Save writes, what Load accepts, and the file dialogs they ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <fstream>

#include "MainWindowDriver.h"
#include "MappingFile.h"

namespace {

using ::testing::ElementsAre;

// Reads the whole file as raw bytes, so that line ends and UTF-8 sequences compare exactly; a
// missing file gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode, so that "\n" and "\r" reach the file untranslated.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class MappingFiles : public apptest::MainWindowTest {
protected:
    // Clears the list first, so that each step starts from exactly the given lines.
    void Fill(const QStringList& lines) {
        Get<QListWidget>("lstColumnsMapping").clear();
        Get<QListWidget>("lstColumnsMapping").addItems(lines);
    }
    // Queues the path the fake save dialog answers with, then clicks; an empty path acts as a
    // cancelled dialog.
    void Save(const std::string& path) {
        dialogs_.saveFileNames.push_back(QString::fromStdString(path));
        Click("btnSaveMappings");
    }
    void Load(const std::string& path) {
        dialogs_.openFileNames.push_back(QString::fromStdString(path));
        Click("btnLoadMapping");
    }
};

// Both dialogs offer ".map" files, the extension a saved mapping gets by default.
TEST_F(MappingFiles, SavesUtf8LinesEndedByCrLfAndLoadsThemBack) {
    const std::string path = temp_.File("shop.map");
    // A non-ASCII character, a line without "=" and an empty last line show that every entry is
    // saved as it stands.
    const QStringList lines = {"Id=Id", "getdate()=Stamp", "Caf\u00e9=Name", "no equals sign", ""};
    Fill(lines);
    Save(path);
    // Every line, the empty last one included, ends in CRLF, and the é is written as the two UTF-8
    // bytes C3 A9.
    EXPECT_EQ(Bytes(path), "Id=Id\r\ngetdate()=Stamp\r\nCaf\xC3\xA9=Name\r\nno equals sign\r\n\r\n");

    // Other lines are put in first, so that Load is seen to replace the list rather than add to
    // it.
    Fill({"old=old"});
    Load(path);
    EXPECT_EQ(ListLines("lstColumnsMapping"), lines);

    // Save and Load showed one dialog each, with the same filter; only the save dialog carries the
    // default extension.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    for (const apptest::ShownDialog& dialog : dialogs_.shown)
        EXPECT_EQ(dialog.text, "Mapping File|*.mapp;*.map|All Files|*.*");
    EXPECT_EQ(dialogs_.shown[0].kind, apptest::ShownDialog::SaveFile);
    EXPECT_EQ(dialogs_.shown[0].detail, ".map");

    // An empty list saves an empty file, with no line end at all.
    Fill({});
    Save(path);
    EXPECT_EQ(Bytes(path), "");
}

TEST_F(MappingFiles, LoadsEveryLineEndAndAByteOrderMark) {
    // The utf16 entry is given its length of 16 (a two-byte byte order mark and 14 bytes of text)
    // because its embedded NULs would otherwise cut the literal short.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"crlf", "a=b\r\nc=d\r\n"},
        {"lf", "a=b\nc=d"},
        {"cr", "a=b\rc=d\r"},
        {"bom", "\xEF\xBB\xBF"
                "a=b\r\nc=d\r\n"},
        {"utf16", std::string("\xFF\xFE"
                              "a\0=\0b\0\n\0c\0=\0d\0",
                              16)},
    };
    for (const auto& file : files) {
        const std::string path = temp_.File(file.name);
        Write(path, file.bytes);
        EXPECT_EQ(ReadMappingFile(QString::fromStdString(path)), QStringList({"a=b", "c=d"})) << file.name;
    }
    // The byte order mark is dropped, not kept as part of the first line.
    EXPECT_EQ(ReadMappingFile(QString::fromStdString(temp_.File("crlf"))),
              ReadMappingFile(QString::fromStdString(temp_.File("bom"))));
    // Blank lines are kept: after a=b, "\r\n\r\n\n" gives two empty entries, because a CRLF counts
    // as one line end.
    Write(temp_.File("blank"), "a=b\r\n\r\n\nc=d");
    EXPECT_EQ(ReadMappingFile(QString::fromStdString(temp_.File("blank"))), QStringList({"a=b", "", "", "c=d"}));
}

TEST_F(MappingFiles, KeepsTheListWhenTheFileCannotBeRead) {
    Fill({"Id=Id"});
    Load(temp_.File("missing.map"));
    // A file that cannot be read shows one error that names it, and the list keeps its lines.
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_TRUE(dialogs_.Errors()[0].contains("missing.map"));
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"Id=Id"}));

    // A cancelled dialog changes nothing either.
    Load("");
    Save("");
    EXPECT_EQ(ListLines("lstColumnsMapping"), QStringList({"Id=Id"}));
}

TEST(MappingFile, ReportsAFileThatCannotBeWritten) {
    apptest::EnsureApplication();
    EXPECT_THROW(WriteMappingFile("/nonexistent-folder/x.map", {"a=b"}), std::runtime_error);
}

}  // namespace
