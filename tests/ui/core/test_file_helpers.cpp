// Whole files, lines, and the folders of the program, its resources and its temporary files.
#include "platform/paths.h"
#include "platform/prompter.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/session_folder.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/file_helpers.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/mstream.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace fs = std::filesystem;

namespace {

// A temporary folder whose entries are named as the helpers take them.
class TempFolder : public tavelon::test::TemporaryFolder {
public:
    TempFolder()
        : TemporaryFolder("tavelon-files") {}
    wxString operator/(const std::string& name) const {
        return wxString::FromUTF8((path() / name).string());
    }
};

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ReadLine, EndsLinesAtLineFeedCarriageReturnOrBoth) {
    struct Case {
        std::string bytes;
        bool keep;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", false, {"a", "b"}},
        {"a\r\nb", true, {"a\r\n", "b"}},
        {"a\nb\n", true, {"a\n", "b\n"}},
        {"a\n\nb", false, {"a", "", "b"}},
        // A carriage return alone ends the line; what follows it stays for the next one.
        {"a\rb", false, {"a", "b"}},
        {"a\rb", true, {"a\r", "b"}},
        {"a\r\r\n", true, {"a\r", "\r\n"}},
        // A lone carriage return at the very end.
        {"a\r", false, {"a"}},
        {"a\r", true, {"a\r"}},
        {"zażółć gęślą\r\njaźń", false, {"zażółć gęślą", "jaźń"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.keep ? " keep" : ""));
        wxMemoryInputStream stream(c.bytes.data(), c.bytes.size());
        for (const std::string& line : c.lines)
            EXPECT_EQ(readLine(stream, c.keep), utf8(line.c_str()));
        // At the end: an empty text, and the stream says so.
        EXPECT_EQ(readLine(stream, c.keep), "");
        EXPECT_TRUE(stream.Eof());
    }
}

TEST(ReadLine, KeepsEveryByteOfALineThatIsNotUtf8) {
    const std::string bytes = "Za\xbf\xf3\xb3\xe6\nx"; // Windows-1250
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    std::string back;
    ASSERT_TRUE(binaryBytes(readLine(stream, false), back));
    EXPECT_EQ(back, "Za\xbf\xf3\xb3\xe6");
    EXPECT_EQ(readLine(stream, false), "x");
}

TEST(ReadWriteFile, WholeFilesGoThereAndBackExactly) {
    TempFolder folder;
    const wxString file = folder / "dokument.txt";
    const wxString text = utf8("Zażółć\r\ngęślą") + wxUniChar(0) + "koniec";
    ASSERT_TRUE(writeFile(file, text));
    wxString back;
    ASSERT_TRUE(readFile(file, back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(back.length(), text.length());

    // A shorter text replaces the file, not just its beginning.
    ASSERT_TRUE(writeFile(file, "ab"));
    EXPECT_EQ(tavelon::test::readFile(wxString(file).utf8_string()), "ab");

    writeBytes(folder.path() / "pusty.txt", "");
    back = "stare";
    EXPECT_TRUE(readFile(folder / "pusty.txt", back));
    EXPECT_EQ(back, "");
}

TEST(ReadWriteFile, FailuresAreLoggedWithThePathAndLeaveTheTextAlone) {
    TempFolder folder;
    const wxString missing = folder / "brak.txt";
    const wxString noFolder = folder / "brak/plik.txt";
    const wxString aFolder = wxString::FromUTF8(folder.path().string());
    struct Case {
        const char* what;
        bool read;
        wxString path;
        wxString message;
    };
    std::vector<Case> cases = {
        {"missing file", true, missing, "Error opening file \"" + missing + "\"."},
        {"a folder", true, aFolder, "Error reading file \"" + aFolder + "\"."},
        {"missing folder", false, noFolder,
         "Cannot create the file \"" + noFolder + "\": the folder does not exist"},
    };
    if (fs::exists("/dev/full"))
        cases.push_back({"full device", false, "/dev/full",
                         "Error writing file \"/dev/full\": there is no room left on the disk."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        wxString text = "bez zmian";
        EXPECT_FALSE(c.read ? readFile(c.path, text) : writeFile(c.path, "tekst"));
        EXPECT_EQ(text, "bez zmian");
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].first, wxLOG_Error);
        EXPECT_EQ(records[0].second, c.message);
    }
}

// A file the user protected from writing is refused as the shell refuses it, and one with other
// hard links is kept rather than split off: each said in Polish, the file left as it was.
TEST(ReadWriteFile, AProtectedOrHardLinkedFileIsRefusedInPolish) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    TempFolder folder;
    const wxString protectedFile = folder / "chroniony.txt";
    const wxString linked = folder / "dowiązany.txt";
    writeBytes(folder.path() / "chroniony.txt", "stary");
    ::chmod((folder.path() / "chroniony.txt").c_str(), 0444);
    writeBytes(folder.path() / "dowiązany.txt", "stary");
    fs::create_hard_link(folder.path() / "dowiązany.txt", folder.path() / "druga.txt");
    const struct {
        wxString path;
        const char* reason;
    } cases[] = {
        {protectedFile, "brak dostępu: plik jest zabezpieczony przed zapisem"},
        {linked, "plik ma też inne nazwy (dowiązania twarde), których nowy plik by nie dzielił; "
                 "zostawiono wcześniejszy plik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        LogCapture log;
        EXPECT_FALSE(writeFile(c.path, "nowy"));
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].second,
                  "Nie można utworzyć pliku \"" + c.path + "\": " + wxString::FromUTF8(c.reason));
        EXPECT_EQ(tavelon::test::readFile(c.path.utf8_string()), "stary");
    }
}

class TempFileName : public tavelon::test::SessionFolderTest {};

TEST_F(TempFileName, IsInTheUsersPrivateFolderAndNotCreated) {
    const wxString name = tempFileName(utf8("raport_bilansowy.html"));
    const fs::path folder = base_ / "tavelon";
    EXPECT_EQ(name.utf8_string(), (folder / "raport_bilansowy.html").string());
    EXPECT_FALSE(fs::exists(name.utf8_string()));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempFileName, AFolderThatIsNotSafeGivesNoNameAndSaysWhy) {
    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "tavelon");
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // Said in a box through the prompter at once, nothing left in the log for later.
    LogCapture log;
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    EXPECT_EQ(tempFileName("x.txt"), "");
    EXPECT_TRUE(log.records().empty());
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].kind, tavelon::platform::MessageKind::Error);
    EXPECT_EQ(prompter.calls()[0].text,
              "Nie można utworzyć pliku tymczasowego: nie można użyć prywatnego folderu "
              "programu (" +
                  (base_ / "tavelon").string() +
                  " jest dowiązaniem symbolicznym, a nie folderem).");
}

// Started through a link, a relative path after a change of folder, or a name that PATH also
// finds elsewhere, argv[0] leads away from the program: its files come from beside the
// executable all the same.
TEST(ApplicationDir, IsTheExecutablesFolderWhateverTheProgramWasCalled) {
    wxAppConsole* previous = wxAppConsole::GetInstance();
    for (const char* started :
         {"/opt/elsewhere/bin/tavelon", "bin/tavelon-start", "nie-ma-takiego-programu"}) {
        SCOPED_TRACE(started);
        wxString folder;
        {
            wxAppConsole app;
            std::string name = started;
            char* args[] = {name.data(), nullptr};
            app.argc = 1;
            app.argv.Init(1, args);
            wxAppConsole::SetInstance(&app);
            folder = applicationDir();
        }
        // The application object forgets itself as it goes.
        wxAppConsole::SetInstance(previous);
        EXPECT_EQ(folder.utf8_string(), tavelon::platform::programFolder().string());
    }
}

TEST(ApplicationDir, WithoutProgramArgumentsIsTheExecutablesFolder) {
    // No application object here: as when the library started the toolkit itself.
    EXPECT_EQ(applicationDir().utf8_string(), tavelon::platform::programFolder().string());
}

TEST(ResourcePath, IsTheProgramFoldersFileOrNoneNeverTheWorkingFolders) {
    TempFolder folder;
    const wxString dir = folder / "a/b";
    fs::create_directories(folder.path() / "a/b");
    writeBytes(folder.path() / "a/b/images/tu.png", "");
    // Copies one and two levels up are not the program's files.
    writeBytes(folder.path() / "a/images/wyzej.png", "");
    writeBytes(folder.path() / "images/dwa_wyzej.png", "");
    // Nor is one planted in the working folder.
    TempFolder working;
    writeBytes(working.path() / "images/obcy.png", "");
    writeBytes(working.path() / "resources/images/obcy.png", "");
    struct Case {
        const char* name;
        std::string expected; // below dir, or "" for refused
    };
    const Case cases[] = {
        {"images/tu.png", "/images/tu.png"},
        {"images/wyzej.png", "/images/wyzej.png"},
        {"images/dwa_wyzej.png", "/images/dwa_wyzej.png"},
        {"images/obcy.png", "/images/obcy.png"},
        {"../images/wyzej.png", ""},
        {"/etc/passwd", ""},
    };
    const fs::path previous = fs::current_path();
    fs::current_path(working.path());
    for (const Case& c : cases)
        EXPECT_EQ(resourcePathIn(dir, c.name), c.expected.empty() ? wxString() : dir + c.expected)
            << c.name;
    // Without a folder given, the executable's folder, whatever folder is current.
    const wxString image = imagePath("obcy.png");
    fs::current_path(previous);
    EXPECT_EQ(image.utf8_string(),
              (tavelon::platform::programFolder() / "resources/images/obcy.png").string());
}

} // namespace
