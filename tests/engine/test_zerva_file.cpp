#include "tavelon/test/eventually.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/session_folder.h"
#include "tavelon/test/write_faults.h"
#include "zerva_api.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

// A fresh per-user runtime folder for each test, and the extension open in a context.
class ZervaFile : public tavelon::test::SessionFolderTest {
protected:
    void SetUp() override {
        SessionFolderTest::SetUp();
        runtime_ = tavelon::platform::runtimeFolder();
        context_ = std::make_unique<ZervaContext>(api);
        ASSERT_EQ(api.ext_file_init(context_->get()), 0);
    }
    void TearDown() override {
        api.ext_file_close(context_->get());
        context_.reset();
        SessionFolderTest::TearDown();
    }

    tavelon::test::RunResult render(const std::string& source) { return context_->render(source); }

    ZervaApi api;
    fs::path runtime_;
    std::unique_ptr<ZervaContext> context_;
};

TEST_F(ZervaFile, WritesAndReadsBackInTheRuntimeFolder) {
    context_->set("name", (runtime_ / "raport.html").string());
    auto result = render("{local ok = file.write(name, 'Zażółć\\n')}"
                         "{local ok = file.append(name, 'gęślą')}"
                         "{file.read(name)}|{file.exists(name)}|"
                         "{file.exists(file.runtime() .. '/brak.txt')}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "Zażółć\ngęślą|true|false");
    EXPECT_EQ(fs::status(runtime_ / "raport.html").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ZervaFile, ReadsTheResourcesFolderByRelativePath) {
    fs::path folder = tavelon::platform::programFolder() / "resources" /
                      ("zerva-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "wzor.txt") << "wzór";
    auto result = render("{file.read('" + folder.filename().string() + "/wzor.txt')}|" +
                         "{file.resources() == '" +
                         fs::weakly_canonical(folder.parent_path()).string() + "'}");
    fs::remove_all(folder);
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "wzór|true");
}

TEST_F(ZervaFile, PathsOutsideBothFoldersAreRefusedAfterResolvingLinksAndDots) {
    fs::path outside = base_ / "outside.txt";
    std::ofstream(outside) << "tajne";
    fs::create_symlink(outside, runtime_ / "link.txt");
    fs::create_directory_symlink(base_, runtime_ / "up");
    const std::string refused[] = {
        "/etc/passwd",
        (runtime_ / ".." / "outside.txt").string(),
        (runtime_ / "nowy" / ".." / ".." / "outside.txt").string(),
        (runtime_ / "link.txt").string(),
        (runtime_ / "up" / "outside.txt").string(),
        "../../../../../../etc/passwd",
    };
    for (const std::string& path : refused) {
        for (const char* call : {"file.read(p)", "file.write(p, 'x')", "file.exists(p)"}) {
            context_->set("p", path);
            auto result = render(std::string("{") + call + "}");
            EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR) << call << " " << path;
            EXPECT_NE(result.error.find("outside the resources and runtime folders"),
                      std::string::npos)
                << result.error;
        }
    }
    EXPECT_EQ(tavelon::test::readFile(outside), "tajne");
}

// A missing middle folder does not hide the link after it: the path is followed as the system
// follows it, so it names nothing, and nothing outside is read or made.
TEST_F(ZervaFile, AMissingFolderBeforeALinkOutsideReachesNothing) {
    std::ofstream(base_ / "outside.txt") << "tajne";
    fs::create_directory_symlink(base_, runtime_ / "up");
    context_->set("p", (runtime_ / "nowy" / ".." / "up" / "outside.txt").string());
    context_->set("q", (runtime_ / "nowy" / ".." / "up" / "created.txt").string());
    for (const char* call : {"file.read(p)", "file.write(q, 'x')", "file.append(q, 'x')"}) {
        auto result = render(std::string("{") + call + "}");
        EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR) << call;
        EXPECT_EQ(result.text.value_or("").find("tajne"), std::string::npos) << call;
    }
    EXPECT_EQ(render("{file.exists(p)}|{file.exists(q)}").text, "false|false");
    EXPECT_FALSE(fs::exists(base_ / "created.txt"));
}

// Dots that stay inside are taken; a missing folder is missing, as for any other program.
TEST_F(ZervaFile, DotsThatStayInsideAreTakenAndMissingFoldersAreMissing) {
    fs::create_directory(runtime_ / "sub");
    context_->set("p", (runtime_ / "sub" / ".." / "ok.txt").string());
    context_->set("q", (runtime_ / "ok.txt").string());
    context_->set("r", (runtime_ / "nowy" / ".." / "ok.txt").string());
    context_->set("s", (runtime_ / "nowy" / "ok.txt").string());
    auto result = render("{local ok = file.write(p, 'tak')}{file.read(q)}|{file.exists(r)}|"
                         "{file.exists(s)}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "tak|false|false");
}

TEST_F(ZervaFile, CloseTakesTheFileFunctionsAway) {
    api.ext_file_close(context_->get());
    EXPECT_EQ(render("{type(file)}").text, "nil");
}

// A write that finds the disk full keeps the earlier file whole and says why; nothing of the
// new text is left under the name or beside it.
TEST_F(ZervaFile, AWriteOnAFullDiskKeepsTheEarlierFile) {
    tavelon::test::FolderShortOfRoom room(512 * 1024);
    ::setenv("XDG_RUNTIME_DIR", room.path().c_str(), 1);
    const fs::path runtime = tavelon::platform::runtimeFolder();
    context_->set("name", (runtime / "raport.txt").string());
    ASSERT_EQ(render("{local ok = file.write(name, string.rep('w', 300 * 1024))}").status,
              ZERVA_OK);
    const auto result = render("{local ok = file.write(name, string.rep('n', 1024 * 1024))}");
    EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR);
    EXPECT_NE(result.error.find(std::strerror(room.error())), std::string::npos) << result.error;
    EXPECT_EQ(tavelon::test::readFile(runtime / "raport.txt"), std::string(300 * 1024, 'w'));
    EXPECT_EQ(tavelon::test::namesIn(runtime), std::set<std::string>{"raport.txt"});
    // An append adds to what is there.
    EXPECT_EQ(render("{local ok = file.append(name, 'koniec')}{#file.read(name)}").text,
              std::to_string(300 * 1024 + 6));
}

// A script killed while it writes leaves the earlier file or the whole new one, never a cut
// one; the next write takes away what the killed one left.
TEST_F(ZervaFile, AScriptKilledMidWriteLeavesTheEarlierFile) {
    const fs::path file = runtime_ / "eksport.txt";
    context_->set("name", file.string());
    const std::string earlier(390 * 1024, 'e');
    ASSERT_EQ(render("{local ok = file.write(name, string.rep('e', 390 * 1024))}").status,
              ZERVA_OK);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto result =
            render("{local ok = file.write(name, string.rep('n', 80 * 1024 * 1024))}");
        ::_exit(result.status == ZERVA_OK ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    // Killed once the new text has begun to reach the disk, beside the file or in it.
    const auto begun = [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(runtime_, ec))
            if (entry.path() != file && entry.file_size(ec) > 0 && !ec)
                return true;
        return fs::file_size(file, ec) != earlier.size();
    };
    const bool caught = tavelon::test::eventually(begun);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(caught);
    const std::string after = tavelon::test::readFile(file);
    EXPECT_TRUE(after == earlier || after == std::string(80 * 1024 * 1024, 'n'))
        << "a cut file of " << after.size() << " bytes";
    EXPECT_EQ(render("{local ok = file.write(name, 'nowy')}{file.read(name)}").text, "nowy");
    EXPECT_EQ(tavelon::test::namesIn(runtime_), std::set<std::string>{"eksport.txt"});
}

// A write over a file keeps its permissions and leads through a link that stays inside to the
// file it names; a write-protected file is refused as the shell refuses it.
TEST_F(ZervaFile, AWriteKeepsTheFilesModeItsLinkAndItsProtection) {
    std::ofstream(runtime_ / "wspolny.txt") << "stary";
    fs::permissions(runtime_ / "wspolny.txt", fs::perms(0640));
    fs::create_symlink("wspolny.txt", runtime_ / "skrot.txt");
    context_->set("name", (runtime_ / "skrot.txt").string());
    auto result = render("{local ok = file.write(name, 'nowy')}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_TRUE(fs::is_symlink(runtime_ / "skrot.txt"));
    EXPECT_EQ(tavelon::test::readFile(runtime_ / "wspolny.txt"), "nowy");
    EXPECT_EQ(fs::status(runtime_ / "wspolny.txt").permissions(), fs::perms(0640));

    fs::permissions(runtime_ / "wspolny.txt", fs::perms(0444));
    result = render("{local ok = file.write(name, 'trzeci')}");
    EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR);
    EXPECT_NE(result.error.find("write-protected"), std::string::npos) << result.error;
    EXPECT_EQ(tavelon::test::readFile(runtime_ / "wspolny.txt"), "nowy");
}

} // namespace
