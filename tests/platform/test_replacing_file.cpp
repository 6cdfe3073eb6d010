// A file written whole or not at all: faults, a discard and a kill leave the earlier file as it
// was; a commit puts the whole file under the name, with the permissions the user expects.

#include "platform/replacing_file.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/write_faults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;
using tavelon::platform::ReplacingFile;
using tavelon::platform::ScratchFolder;
using tavelon::test::bytesOf;
using tavelon::test::namesIn;

namespace {

const std::string kEarlier = "wcześniejszy plik\r\n1;2;3\r\n";

void writeEarlier(const fs::path& file) {
    ReplacingFile earlier(file);
    ASSERT_TRUE(earlier.write(kEarlier) && earlier.commit()) << earlier.error();
}

unsigned modeOf(const fs::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_mode & 07777;
}

// A megabyte and a half, through the descriptor or through the stream.
void writeMuch(ReplacingFile& file, bool stream) {
    const std::string block(64 * 1024, 'x');
    std::FILE* out = file.stream();
    for (int i = 0; i < 24; ++i) {
        if (stream)
            std::fwrite(block.data(), 1, block.size(), out);
        else
            file.write(block);
    }
}

// Each fault ends the writing with the earlier file byte for byte as it was, nothing else in its
// folder and the system's reason kept; through the descriptor and through a stream alike.
TEST(ReplacingFile, AFaultOrADiscardLeavesTheEarlierFileAsItWas) {
    struct Fault {
        const char* name;
        int expected; // the reason kept, 0 for a discard that is no failure
        std::function<void(ReplacingFile&, const fs::path& folder, bool stream)> midway;
    };
    const Fault faults[] = {
        {"room runs out", -1,
         [](ReplacingFile& file, const fs::path&, bool stream) { writeMuch(file, stream); }},
        {"folder removed", ENOENT,
         [](ReplacingFile&, const fs::path& folder, bool) { fs::remove_all(folder); }},
        {"discarded", 0, [](ReplacingFile& file, const fs::path&, bool) { file.discard(); }},
    };
    for (const Fault& fault : faults) {
        for (const bool stream : {false, true}) {
            SCOPED_TRACE(std::string(fault.name) + (stream ? ", stream" : ", descriptor"));
            tavelon::test::FolderShortOfRoom room(256 * 1024);
            const fs::path folder = room / "eksport";
            fs::create_directory(folder);
            const fs::path target = folder / "zestawienie.csv";
            writeEarlier(target);
            ReplacingFile file(target);
            ASSERT_FALSE(file.failed());
            EXPECT_EQ(modeOf(file.writtenPath()), 0600u);
            if (stream)
                std::fputs("nowy początek\r\n", file.stream());
            else
                file.write("nowy początek\r\n");
            fault.midway(file, folder, stream);
            EXPECT_FALSE(file.commit());
            const int expected = fault.expected < 0 ? room.error() : fault.expected;
            EXPECT_EQ(file.error(), expected);
            if (fault.expected == ENOENT) {
                EXPECT_FALSE(fs::exists(folder));
                continue;
            }
            EXPECT_EQ(bytesOf(target), kEarlier);
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"zestawienie.csv"});
        }
    }
}

// A writer that goes without a commit takes its temporary file with it.
TEST(ReplacingFile, AWriterGoneWithoutACommitLeavesTheEarlierFile) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    writeEarlier(folder / "a.csv");
    {
        ReplacingFile file(folder / "a.csv");
        file.write("pół wiersza");
    }
    EXPECT_EQ(bytesOf(folder / "a.csv"), kEarlier);
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"a.csv"});
}

// The finished file replaces the earlier one whole, keeps its permissions (or the umask's for a
// new file, 0600 when asked), a link keeps leading to it, and a device is written directly.
TEST(ReplacingFile, ACommitPutsTheWholeFileUnderTheNameWithItsPermissions) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path kept = folder / "kept.txt";
    writeEarlier(kept);
    ::chmod(kept.c_str(), 0640);
    {
        ReplacingFile file(kept);
        ASSERT_TRUE(file.write("nowy") && file.commit()) << file.error();
    }
    EXPECT_EQ(bytesOf(kept), "nowy");
    EXPECT_EQ(modeOf(kept), 0640u);

    const mode_t umask = ::umask(027);
    {
        ReplacingFile file(folder / "new.txt");
        EXPECT_TRUE(file.write("n") && file.commit());
    }
    ::umask(umask);
    EXPECT_EQ(modeOf(folder / "new.txt"), 0640u);

    {
        ReplacingFile file(kept, ReplacingFile::Access::ownerOnly);
        EXPECT_TRUE(file.write("hasło") && file.commit());
    }
    EXPECT_EQ(modeOf(kept), 0600u);

    fs::create_symlink("kept.txt", folder / "link.txt");
    {
        ReplacingFile file(folder / "link.txt");
        EXPECT_TRUE(file.write("przez link") && file.commit());
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(bytesOf(kept), "przez link");

    // A name taken meanwhile stays with the one who took it.
    {
        ReplacingFile late(kept);
        EXPECT_TRUE(late.write("później"));
        EXPECT_FALSE(late.commitUnlessTaken());
        EXPECT_EQ(late.error(), EEXIST);
    }
    EXPECT_EQ(bytesOf(kept), "przez link");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"kept.txt", "link.txt", "new.txt"}));

    ReplacingFile device("/dev/null");
    EXPECT_EQ(device.writtenPath(), fs::path("/dev/null"));
    EXPECT_TRUE(device.write("nic") && device.commit());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ReplacingFile full("/dev/full");
    EXPECT_FALSE(full.write("nic"));
    EXPECT_EQ(full.error(), ENOSPC);
}

// A writer killed midway leaves only its temporary file beside the earlier one; the next writer
// into the folder removes it, never the file of a writer still at work, nor someone else's file.
TEST(ReplacingFile, AKilledWritersPartGoesWithTheNextWriteAndALiveOneStays) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path target = folder / "raport.html";
    writeEarlier(target);
    // Another user's file of the same pattern, where the test may give it away.
    const fs::path others = folder / ".raport.html.tavelon-part-others";
    std::ofstream(others) << "cudzy";
    const bool givenAway = ::chown(others.c_str(), 65534, 65534) == 0;
    ASSERT_TRUE(tavelon::test::killedMidway([&](const std::function<void()>& midway) {
        ReplacingFile file(target);
        file.write(std::string(100000, 'k'));
        midway();
    }));
    EXPECT_EQ(bytesOf(target), kEarlier);
    std::set<std::string> left = namesIn(folder.path());
    ASSERT_EQ(left.size(), 3u);
    std::string part;
    for (const std::string& name : left)
        if (tavelon::platform::isPartFileName(name) && name != others.filename())
            part = name;
    EXPECT_EQ(part.rfind(".raport.html.tavelon-part-", 0), 0u) << part;

    ReplacingFile working(folder / "drugi.html");
    EXPECT_FALSE(fs::exists(folder / part));
    ReplacingFile another(folder / "trzeci.html");
    EXPECT_TRUE(fs::exists(working.writtenPath()));
    EXPECT_TRUE(working.write("cały") && working.commit());
    EXPECT_EQ(bytesOf(folder / "drugi.html"), "cały");
    EXPECT_EQ(fs::exists(others), givenAway);
}

// A scratch file has no name in its folder and reads back what was written.
TEST(ReplacingFile, AnUnnamedFileLeavesNoNameInItsFolder) {
    tavelon::test::TemporaryFolder folder("tavelon-scratch");
    std::FILE* scratch = tavelon::platform::openUnnamedFile(folder.path());
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(namesIn(folder.path()).empty());
    std::fputs("wiersze", scratch);
    std::rewind(scratch);
    char back[8] = {};
    EXPECT_EQ(std::fread(back, 1, 7, scratch), 7u);
    EXPECT_EQ(std::string(back), "wiersze");
    std::fclose(scratch);
    EXPECT_EQ(tavelon::platform::openUnnamedFile(folder / "brak"), nullptr);
}

// A library writing into a scratch folder may replace its file, a new one renamed over the name,
// as the web engine does with printed pages: another writer's sweep of the folder around it,
// made by the same user at the same moment, leaves it all. Discarded, the folder goes with what
// is in it and nothing else.
TEST(ScratchFolder, AFileReplacedInsideOutlivesAnotherWritersSweepAndGoesWithTheFolder) {
    tavelon::test::TemporaryFolder folder("tavelon-scratch-folder");
    ScratchFolder scratch(folder.path(), "report.pdf");
    ASSERT_FALSE(scratch.failed()) << scratch.error();
    EXPECT_EQ(scratch.path().parent_path(), folder.path());
    EXPECT_TRUE(tavelon::platform::isPartFileName(scratch.path().filename().string()));
    EXPECT_EQ(modeOf(scratch.path()), 0700u);
    const fs::path pages = scratch.path() / "report.pdf";
    std::ofstream(pages) << "pierwszy";
    std::ofstream(scratch.path() / ".pages.new") << "%PDF strony";
    fs::rename(scratch.path() / ".pages.new", pages);

    ReplacingFile other(folder / "raport.html");
    EXPECT_EQ(tavelon::platform::removeLeftTemporaries(folder.path()), 0u);
    EXPECT_EQ(bytesOf(pages), "%PDF strony");

    scratch.discard();
    EXPECT_FALSE(fs::exists(scratch.path()));
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{other.writtenPath().filename()});
    scratch.discard();
}

// A holder killed while its folder holds a file leaves the folder; the next writer into the parent
// takes it with its file, never what a link inside leads to, nor a live holder's folder.
TEST(ScratchFolder, AKilledHoldersFolderGoesWithTheNextWriterAndALiveOneStays) {
    tavelon::test::TemporaryFolder folder("tavelon-scratch-folder");
    const fs::path outside = folder / "zostaje.txt";
    std::ofstream(outside) << "cudzy";
    ASSERT_TRUE(tavelon::test::killedMidway([&](const std::function<void()>& midway) {
        ScratchFolder scratch(folder.path(), "report.pdf");
        std::ofstream(scratch.path() / "report.pdf") << std::string(100000, 'p');
        fs::create_symlink(outside, scratch.path() / "link");
        midway();
    }));
    std::set<std::string> left = namesIn(folder.path());
    ASSERT_EQ(left.size(), 2u);
    left.erase("zostaje.txt");
    const fs::path killed = folder / *left.begin();
    ASSERT_TRUE(fs::is_directory(killed)) << killed;

    ScratchFolder live(folder.path(), "report.pdf");
    ASSERT_FALSE(live.failed()) << live.error();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_EQ(bytesOf(outside), "cudzy");
    ReplacingFile next(folder / "raport.html");
    EXPECT_TRUE(fs::is_directory(live.path()));
}

} // namespace
