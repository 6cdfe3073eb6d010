#include "tavelon/test/file_text.h"
#include "tavelon/test/session_folder.h"
#include "zerva_api.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

} // namespace
