// A file written whole or not at all: faults, a discard and a kill leave the earlier file as it
// was; a commit puts the whole file under the name, with the permissions the user expects.

#include "platform/replacing_file.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/write_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

struct Owner {
    uid_t uid;
    gid_t gid;
};

Owner ownerOf(const fs::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return {status.st_uid, status.st_gid};
}

// A group id of the test's own: one the system gives no one.
gid_t unusedGroup(gid_t from) {
    gid_t group = from;
    while (::getgrgid(group) != nullptr)
        ++group;
    return group;
}

// An attribute's bytes; empty when the file has none of that name.
std::string attributeOf(const fs::path& file, const char* name) {
    std::string value(4096, '\0');
    const ssize_t length = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return value;
}

// An access list (the kernel's form of it) that lets the group `reader` read the file beside
// the owner's read and write.
std::string readableByGroupAcl(gid_t reader) {
    std::string acl;
    const auto add = [&](auto value) {
        acl.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        add(tag);
        add(permissions);
        add(id);
    };
    constexpr std::uint32_t noId = 0xffffffff;
    add(std::uint32_t{2});
    entry(0x01, 6, noId);   // the owner
    entry(0x04, 4, noId);   // the file's group
    entry(0x08, 4, reader); // the named group
    entry(0x10, 4, noId);   // the mask
    entry(0x20, 0, noId);   // others
    return acl;
}

void replaceWith(const fs::path& file, const std::string& text) {
    ReplacingFile replacing(file);
    ASSERT_TRUE(replacing.write(text) && replacing.commit()) << replacing.error();
}

// An office's shared file keeps what the system gave it: its owner, its group (also in a folder
// whose set-group-id bit would give a new file the folder's group), its mode, its access list
// and its user attributes.
TEST(ReplacingFile, AReplacedFileKeepsItsOwnerGroupModeAccessListAndAttributes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the file another owner and a group of the test's own needs the "
                        "superuser";
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const gid_t accounting = unusedGroup(47000);
    const gid_t folderGroup = unusedGroup(accounting + 1);
    const gid_t readers = unusedGroup(folderGroup + 1);
    const fs::path shared = folder / "wspólny";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, folderGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const fs::path file = shared / "zestawienie.csv";
    writeEarlier(file);
    ASSERT_EQ(::chown(file.c_str(), 65534, accounting), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const std::string acl = readableByGroupAcl(readers);
    ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    ASSERT_EQ(::setxattr(file.c_str(), "user.dział", "księgowość", std::strlen("księgowość"), 0), 0)
        << std::strerror(errno);
    // Not of the user's: never copied.
    ::setxattr(file.c_str(), "trusted.tavelon", "x", 1, 0);

    replaceWith(file, "nowy");

    EXPECT_EQ(bytesOf(file), "nowy");
    EXPECT_EQ(ownerOf(file).uid, 65534u);
    EXPECT_EQ(ownerOf(file).gid, accounting);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(attributeOf(file, "user.dział"), "księgowość");
    EXPECT_EQ(attributeOf(file, "trusted.tavelon"), "");

    // A new file in the folder takes the folder's group, as the system gives it.
    replaceWith(shared / "nowy.csv", "n");
    EXPECT_EQ(ownerOf(shared / "nowy.csv").gid, folderGroup);

    // Only the owner reads a file written for passwords: no access list lets others in.
    {
        ReplacingFile secret(file, ReplacingFile::Access::ownerOnly);
        ASSERT_TRUE(secret.write("hasło") && secret.commit()) << secret.error();
    }
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), "");
    EXPECT_EQ(ownerOf(file).gid, accounting);
}

// Runs the step as the unprivileged user nobody in a child process; its exit code, or -1.
int asNobody(const std::function<int()>& step) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(step());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What the user may not set (another's ownership, a group they are not in), like what a USB
// stick's file system cannot hold, is no failure: the file is written without it.
TEST(ReplacingFile, WhatTheUserMayNotKeepIsNoFailure) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner for an unprivileged writer is made by the "
                        "superuser";
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const fs::path file = folder / "wspólny.csv";
    writeEarlier(file);
    ASSERT_EQ(::chown(file.c_str(), 0, unusedGroup(47000)), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const int written = asNobody([&] {
        ReplacingFile replacing(file);
        return replacing.write("od innego") && replacing.commit() ? 0 : 1;
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(bytesOf(file), "od innego");
    EXPECT_EQ(ownerOf(file).uid, 65534u);
    EXPECT_EQ(modeOf(file), 0666u);
}

// A link, dangling or not, near or through further links, keeps leading where it led; the file
// there is written (made where it was missing).
TEST(ReplacingFile, ALinkDanglingOrNotIsFollowedToTheFileItNames) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    fs::create_directory(folder / "dane");
    struct Case {
        const char* name;
        const char* linkTo;
        const char* writtenFile;
    };
    const Case cases[] = {
        {"dangling, relative", "dane/nowy.csv", "dane/nowy.csv"},
        {"dangling, absolute", nullptr, "dane/bezwzględny.csv"},
        {"through another link", "posredni", "dane/koniec.csv"},
    };
    fs::create_symlink("dane/koniec.csv", folder / "posredni");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = folder / (std::string("link ") + c.name);
        fs::create_symlink(c.linkTo ? fs::path(c.linkTo) : folder / c.writtenFile, link);
        replaceWith(link, c.name);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(bytesOf(folder / c.writtenFile), c.name);
        EXPECT_EQ(namesIn(folder / "dane").count(fs::path(c.writtenFile).filename().string()), 1u);
    }
    fs::create_symlink("petla", folder / "petla");
    ReplacingFile loop(folder / "petla");
    EXPECT_EQ(loop.error(), ELOOP);
}

// A file the user protected from writing, and one with other names that a new file would no
// longer share, are refused before anything is written; the earlier file stays as it was.
TEST(ReplacingFile, AWriteProtectedOrHardLinkedFileIsRefusedAndKept) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path protectedFile = folder / "chroniony.csv";
    writeEarlier(protectedFile);
    ASSERT_EQ(::chmod(protectedFile.c_str(), 0444), 0);
    const fs::path linked = folder / "dowiązany.csv";
    writeEarlier(linked);
    fs::create_hard_link(linked, folder / "druga nazwa.csv");
    const struct {
        fs::path file;
        int reason;
    } cases[] = {{protectedFile, tavelon::platform::kWriteProtected},
                 {linked, tavelon::platform::kHardLinked}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        ReplacingFile file(c.file);
        EXPECT_FALSE(file.write("nowy") && file.commit());
        EXPECT_EQ(file.error(), c.reason);
        EXPECT_EQ(bytesOf(c.file), kEarlier);
    }
    EXPECT_EQ(modeOf(protectedFile), 0444u);
    EXPECT_EQ(bytesOf(folder / "druga nazwa.csv"), kEarlier);
    EXPECT_EQ(fs::hard_link_count(linked), 2u);
    EXPECT_EQ(namesIn(folder.path()),
              (std::set<std::string>{"chroniony.csv", "dowiązany.csv", "druga nazwa.csv"}));

    // A name made a hard link while the file was being written is refused at the commit.
    const fs::path late = folder / "później.csv";
    writeEarlier(late);
    ReplacingFile file(late);
    ASSERT_TRUE(file.write("nowy"));
    fs::create_hard_link(late, folder / "kopia.csv");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), tavelon::platform::kHardLinked);
    EXPECT_EQ(bytesOf(folder / "kopia.csv"), kEarlier);
}

} // namespace

namespace {

// The entries of a kernel access list: tag and permissions, ids left aside.
std::vector<std::pair<unsigned, unsigned>> aclEntries(const std::string& acl) {
    std::vector<std::pair<unsigned, unsigned>> entries;
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        std::uint16_t tag = 0, permissions = 0;
        std::memcpy(&tag, acl.data() + at, 2);
        std::memcpy(&permissions, acl.data() + at + 2, 2);
        entries.emplace_back(tag, permissions);
    }
    return entries;
}

// The umask for the life of a case.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

} // namespace

// A shared folder whose default access list gives a group write (setfacl -d -m g:…:rw): a new
// file written there gets what the folder gives, as `touch` makes it, the umask not cutting the
// group's write from the list's mask.
TEST(ReplacingFile, ANewFileInAFolderWithADefaultAccessListGetsWhatTheFolderGives) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path shared = folder / "wspólny";
    fs::create_directory(shared);
    std::string defaults;
    const auto add = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        for (const auto& part : {std::string(reinterpret_cast<const char*>(&tag), 2),
                                 std::string(reinterpret_cast<const char*>(&permissions), 2),
                                 std::string(reinterpret_cast<const char*>(&id), 4)})
            defaults += part;
    };
    const std::uint32_t version = 2;
    defaults.append(reinterpret_cast<const char*>(&version), 4);
    add(0x01, 7, 0xffffffff);
    add(0x04, 5, 0xffffffff);
    add(0x08, 6, 47001);
    add(0x10, 7, 0xffffffff);
    add(0x20, 5, 0xffffffff);
    ASSERT_EQ(
        ::setxattr(shared.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0),
        0)
        << std::strerror(errno);
    const ScopedUmask umask(022);
    {
        const int fd = ::open((shared / "touched").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    replaceWith(shared / "zestawienie.csv", "nowy");

    const std::string touched = attributeOf(shared / "touched", "system.posix_acl_access");
    const std::string written = attributeOf(shared / "zestawienie.csv", "system.posix_acl_access");
    ASSERT_FALSE(touched.empty());
    EXPECT_EQ(aclEntries(written), aclEntries(touched));
    // The mask lets the group write: rw-.
    EXPECT_EQ(aclEntries(written).at(3), (std::pair<unsigned, unsigned>{0x10, 6}));
    EXPECT_EQ(modeOf(shared / "zestawienie.csv"), modeOf(shared / "touched"));
    // Without a default list the umask applies as before.
    replaceWith(folder / "własny.csv", "n");
    EXPECT_EQ(modeOf(folder / "własny.csv"), 0644u);
}

// A named pipe or a socket under the chosen name is refused at once, with its own reason: a pipe
// would keep the writer waiting in open() for a reader that never comes.
TEST(ReplacingFile, ANamedPipeIsRefusedAtOnce) {
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path pipe = folder / "potok.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ReplacingFile file(pipe);
    EXPECT_EQ(file.error(), tavelon::platform::kNoFile);
    EXPECT_FALSE(file.write("x"));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(tavelon::platform::writeFailureText(tavelon::platform::kNoFile),
              "the name is a named pipe or socket, not a file");
}

// Another user's file in a sticky folder, however writable, may be replaced only by its owner:
// refused before anything is written, for that reason, not as a folder without the right.
TEST(ReplacingFile, AnotherUsersFileInAStickyFolderIsRefusedByTheOwnerRule) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of two other users are made by the superuser";
    tavelon::test::TemporaryFolder folder("tavelon-replacing");
    const fs::path drop = folder / "wymiana";
    fs::create_directory(drop);
    ASSERT_EQ(::chmod(drop.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const fs::path file = drop / "zestawienie.csv";
    writeEarlier(file);
    ASSERT_EQ(::chown(file.c_str(), 1, 1), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const int refusal = asNobody([&] {
        ReplacingFile replacing(file);
        return replacing.error() == tavelon::platform::kOwnersFolder ? 0 : 1;
    });
    EXPECT_EQ(refusal, 0);
    EXPECT_EQ(bytesOf(file), kEarlier);
    // The owner's own file there is replaced as anywhere.
    const fs::path own = drop / "własny.csv";
    writeEarlier(own);
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    EXPECT_EQ(asNobody([&] {
                  ReplacingFile replacing(own);
                  return replacing.write("mój") && replacing.commit() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(bytesOf(own), "mój");
}
