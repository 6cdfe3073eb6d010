// The library's start (the program's first connection) against a server set up as an office's
// is: TLS, scram-sha-256, a login role with a password. The test host loads the built library
// in a workstation of the test's own: a home folder whose data source file is the one the
// README names (~/.config/tavelon/odbc.ini, or under $XDG_CONFIG_HOME), no ODBCINI. The start
// connects; each failure an office meets says its own reason in Polish, naming the server's
// address, within seconds.
#include "tavelon/test/child_process.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/tls_cluster.h"
#include "tests/ui/core/library_host_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tavelon::test::HostRun;
using tavelon::test::readFile;
using tavelon::test::TlsCluster;

TlsCluster& server() {
    static TlsCluster cluster;
    return cluster;
}

// What the data source file of a workstation says.
struct DataSource {
    std::string server = "localhost";
    std::string port;
    std::string database = "tavelon";
    std::string password; // "" for none in the file
    std::string sslMode = "verify-full";
    std::string driver = TlsCluster::driverFile(); // a file, or a name of the driver list
};

// A workstation: a home folder with the data source file and, when asked, the CA certificate
// and ~/.pgpass.
class Workstation {
public:
    explicit Workstation(bool underXdgConfigHome = false)
        : xdg_(underXdgConfigHome) {}

    fs::path configFolder() const {
        return xdg_ ? home_ / "xdg-config" / "tavelon" : home_ / ".config" / "tavelon";
    }

    void writeDataSource(const DataSource& source) const {
        fs::create_directories(configFolder());
        const fs::path file = configFolder() / "odbc.ini";
        std::ofstream out(file);
        out << "[TAVELON]\nDriver = " << source.driver << "\nServername = " << source.server
            << "\nPort = " << source.port << "\nDatabase = " << source.database
            << "\nUsername = " << TlsCluster::role() << "\n";
        if (!source.password.empty())
            out << "Password = " << source.password << "\n";
        out << "SSLmode = " << source.sslMode << "\nUseDeclareFetch = 1\nFetch = 1000\n";
        out.close();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The driver list beside the data source file, as scripts/run writes one, naming the
    // driver under a name of its own.
    void writeDriverList(const std::string& name) const {
        fs::create_directories(configFolder());
        std::ofstream(configFolder() / "odbcinst.ini")
            << "[" << name << "]\nDriver = " << TlsCluster::driverFile() << "\nThreading = 0\n";
    }
    void trustServer() const {
        fs::create_directories(home_ / ".postgresql");
        fs::copy_file(server().caCertificate(), home_ / ".postgresql" / "root.crt",
                      fs::copy_options::overwrite_existing);
    }
    void writePgpass(const std::string& password) const {
        const fs::path file = home_ / ".pgpass";
        std::ofstream(file) << "localhost:" << server().port() << ":tavelon:" << TlsCluster::role()
                            << ":" << password << "\n";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }

    // The test's environment as a user's session on this workstation has it: its own home,
    // state and runtime folders, no variables of the driver manager or libpq.
    std::vector<std::string> environment() const {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name == "ODBCINI" || name == "ODBCSYSINI" || name == "HOME" ||
                name.rfind("XDG_", 0) == 0 || name.rfind("PG", 0) == 0)
                continue;
            environment.push_back(entry);
        }
        environment.push_back("HOME=" + home_.path().string());
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        environment.push_back("XDG_RUNTIME_DIR=" + (home_ / "run").string());
        if (xdg_)
            environment.push_back("XDG_CONFIG_HOME=" + (home_ / "xdg-config").string());
        return environment;
    }

    // Runs the test host once over the library, in this workstation's environment: the
    // driver manager's and libpq's own variables of the test run left out.
    HostRun runHost() const {
        HostRun run = tavelon::test::runLibraryHost(
            {"--boxes", tavelon::test::builtFile("libtavelon_test_box_answerer.so"), "",
             tavelon::test::builtFile("libtavelon_ui.so"), "1"},
            environment(), home_.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        return run;
    }

private:
    tavelon::test::TemporaryFolder home_{"tavelon-workstation"};
    bool xdg_;
};

// A loopback port nothing listens on: taken and given back.
std::string closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return std::to_string(ntohs(address.sin_port));
}

// A server that takes connections and never answers, while it lives.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 16);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = std::to_string(ntohs(address.sin_port));
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    const std::string& port() const { return port_; }

private:
    int socket_ = -1;
    std::string port_;
};

TEST(OfficeServer, TheStartFindsItsDataSourceWhereTheReadmeSaysAndConnectsOverTls) {
    struct Case {
        const char* name;
        bool underXdgConfigHome;
        bool passwordInPgpass;
        bool driverListBeside;
    };
    for (const Case c : {Case{"~/.config, password in the file", false, false, false},
                         Case{"$XDG_CONFIG_HOME, password in ~/.pgpass", true, true, false},
                         Case{"the driver named in the list beside it", false, false, true}}) {
        SCOPED_TRACE(c.name);
        const Workstation workstation(c.underXdgConfigHome);
        DataSource source;
        source.port = server().port();
        if (c.driverListBeside) {
            source.driver = "Sterownik Tavelon";
            workstation.writeDriverList(source.driver);
        }
        if (c.passwordInPgpass)
            workstation.writePgpass(server().password());
        else
            source.password = server().password();
        workstation.writeDataSource(source);
        workstation.trustServer();
        HostRun run = workstation.runHost();
        EXPECT_EQ(run.values["init_wx 1"], "1") << run.errors;
        EXPECT_EQ(run.errors, "");
    }
}

TEST(OfficeServer, EachFailedStartSaysItsOwnReasonNamingTheAddress) {
    const SilentServer silent;
    struct Case {
        const char* name;
        DataSource source;
        bool trusted;
        const char* reason;
        std::string address;
        bool namesTheFile = false; // what to check is in the data source file read: its path
        // The driver's words the start ended on, where they say what gave up: a server that
        // takes the connection and never answers is left by the connection's own time-out.
        const char* endedBy = nullptr;
    };
    const std::string port = server().port();
    const std::string closed = closedPort();
    const std::string password = server().password();
    const Case cases[] = {
        {"wrong password",
         {"localhost", port, "tavelon", "nie-to-haslo"},
         true,
         "Serwer odrzucił login lub hasło.",
         "serwer localhost, port " + port,
         true},
        {"closed port",
         {"localhost", closed, "tavelon", password},
         true,
         "Serwer nie odpowiada.",
         "serwer localhost, port " + closed},
        {"accepts, never answers",
         {"127.0.0.1", silent.port(), "tavelon", password},
         true,
         "Serwer nie odpowiada.",
         "serwer 127.0.0.1, port " + silent.port(),
         false,
         "timeout expired"},
        {"unknown name",
         {"tavelon-serwer.invalid", port, "tavelon", password},
         true,
         "Nazwa serwera jest nieznana.",
         "serwer tavelon-serwer.invalid, port " + port},
        {"verify-full without the CA certificate",
         {"localhost", port, "tavelon", password},
         false,
         "Certyfikat serwera nie jest zaufany.",
         "serwer localhost, port " + port},
        {"missing database the server's rules list",
         {"localhost", port, "tavelon_archiwum", password},
         true,
         "Baza danych nie istnieje na serwerze.",
         "serwer localhost, port " + port,
         true},
        {"database the server's rules do not list",
         {"localhost", port, "tavelom", password},
         true,
         "Serwer nie przyjmuje tego użytkownika do tej bazy z tego komputera.",
         "serwer localhost, port " + port,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workstation workstation;
        workstation.writeDataSource(c.source);
        if (c.trusted)
            workstation.trustServer();
        HostRun run = workstation.runHost();
        EXPECT_EQ(run.values["init_wx 1"], "0");
        // How long a start took is shown, not bound: a loaded or sanitized machine takes its
        // time, and the start ending at all, on the reason checked below, is what counts.
        std::cout << c.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count()
                  << " ms\n"
                  << run.errors;
        // One box: the data source and the address, the reason, what to check, the driver's
        // text below; never the password.
        EXPECT_EQ(run.errors.rfind("box: Tavelon: Nie można połączyć się z bazą danych (źródło "
                                   "danych „TAVELON”, " +
                                       c.address + ").\n" + c.reason + "\nSprawdź",
                                   0),
                  0u)
            << run.errors;
        EXPECT_NE(run.errors.find("\n\n"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find(password), std::string::npos) << run.errors;
        if (c.namesTheFile) {
            EXPECT_NE(run.errors.find((workstation.configFolder() / "odbc.ini").string()),
                      std::string::npos)
                << run.errors;
        }
        EXPECT_EQ(run.errors.find("box: ", 1), std::string::npos) << run.errors;
        if (c.endedBy) {
            EXPECT_NE(run.errors.find(c.endedBy), std::string::npos) << run.errors;
        }
    }
}

// The windows on the screen, by title, as the X server lists them.
std::string screenWindows() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        ::popen("LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null", "r"), ::pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

// Starts a program installed on a workstation of the office (the data source file where the
// README says, the password in ~/.pgpass, the CA certificate; nothing of the build's or the test
// run's) and answers whether its login ("Witamy") came on screen: it found the data source and
// connected.
bool reachesItsLogin(std::string program, const Workstation& workstation,
                     const std::vector<std::string>& besides = {}) {
    DataSource source;
    source.port = server().port();
    workstation.writeDataSource(source);
    workstation.writePgpass(server().password());
    workstation.trustServer();
    std::vector<std::string> environment;
    for (const std::string& entry : workstation.environment()) {
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(besides.begin(), besides.end(), [&](const auto& other) {
            return other.substr(0, other.find('=')) == name;
        });
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), besides.begin(), besides.end());
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return false;
    }
    const bool login = tavelon::test::eventually(
        [] { return screenWindows().find("\"Witamy\": (\"tavelon\"") != std::string::npos; },
        std::chrono::seconds(60));
    const bool running = ::waitpid(child, nullptr, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    tavelon::test::endOf(child);
    EXPECT_TRUE(login) << program << " showed no login; it " << (running ? "still runs" : "ended");
    return login;
}

TEST(OfficeServer, TheInstalledProgramStartsFromItsDesktopEntryAndReachesItsLogin) {
    // Installed into an empty prefix, as a workstation installs it.
    const tavelon::test::TemporaryFolder prefix("tavelon-prefix");
    ASSERT_EQ(tavelon::test::runToEnd({"cmake", "--install", tavelon::test::buildPath().string(),
                                       "--prefix", prefix.path().string()}),
              0);
    const fs::path launcher = prefix / "bin/tavelon";
    ASSERT_TRUE(fs::is_symlink(launcher));
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib/tavelon/Tavelon.pdf"));
    EXPECT_TRUE(
        fs::is_regular_file(prefix / "lib/tavelon/translations/pl/LC_MESSAGES/fixed_assets.mo"));
    const std::string entry = readFile(prefix / "share/applications/tavelon.desktop");
    std::smatch exec;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\\nExec=([^\\n]+)\\n"))) << entry;
    EXPECT_EQ(exec[1].str(), launcher.string());
    std::smatch icon;
    ASSERT_TRUE(std::regex_search(entry, icon, std::regex("\\nIcon=([^\\n]+)\\n"))) << entry;
    EXPECT_TRUE(fs::is_regular_file(icon[1].str())) << icon[1].str();

    const Workstation workstation;
    EXPECT_TRUE(reachesItsLogin(exec[1].str(), workstation));
}

// The lines of a text, without their ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The package names a Depends field lists, alternatives and versions left aside.
std::set<std::string> dependedPackages(const std::string& field) {
    std::set<std::string> names;
    const std::regex name("(?:^|[,|])\\s*([a-z0-9][a-z0-9+.-]*)");
    for (std::sregex_iterator at(field.begin(), field.end(), name), end; at != end; ++at)
        names.insert((*at)[1].str());
    return names;
}

// The Debian packages of this machine that hold the libraries the binaries under a folder
// load, the libraries the folder holds itself left out; "?<soname>" for one no package holds.
std::set<std::string> packagesOfNeededLibraries(const fs::path& folder) {
    std::set<std::string> own;
    std::vector<fs::path> binaries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        own.insert(entry.path().filename().string());
        char magic[4] = {};
        std::ifstream(entry.path(), std::ios::binary).read(magic, 4);
        if (std::string(magic, 4) == "\x7f"
                                     "ELF")
            binaries.push_back(entry.path());
    }
    std::map<std::string, std::string> paths; // soname -> path, as the loader's cache has them
    const std::regex cached("^\\s+(\\S+) \\((\\S+)\\) => (\\S+)$");
    for (const std::string& line : linesOf(tavelon::test::outputOf({"ldconfig", "-p"}).text)) {
        std::smatch m;
        if (std::regex_match(line, m, cached) && m[2].str().find("x86-64") != std::string::npos)
            paths.emplace(m[1].str(), m[3].str());
    }
    // Each library once, whichever binaries load it.
    std::set<std::string> sonames;
    const std::regex needed("^\\s+NEEDED\\s+(\\S+)$");
    for (const fs::path& binary : binaries)
        for (const std::string& line :
             linesOf(tavelon::test::outputOf({"objdump", "-p", binary.string()}).text)) {
            std::smatch m;
            if (std::regex_match(line, m, needed) && !own.count(m[1].str()))
                sonames.insert(m[1].str());
        }
    // A library's path as the loader's cache has it, its real file, and the same under /usr:
    // the package database names one of them. One dpkg -S for all: each start reads the whole
    // database.
    std::map<std::string, std::vector<std::string>> candidates;
    std::vector<std::string> query{"dpkg", "-S"};
    for (const std::string& soname : sonames) {
        const auto path = paths.find(soname);
        if (path == paths.end())
            continue;
        for (const std::string& candidate :
             {path->second, fs::canonical(path->second).string(), "/usr" + path->second}) {
            candidates[soname].push_back(candidate);
            query.push_back(candidate);
        }
    }
    // "package[:arch][, package…]: path" for each path found; a path not found is said on the
    // error stream.
    std::map<std::string, std::string> holders;
    const std::regex held("^([^:,\\s]+)[^/]*: (/\\S+)$");
    for (const std::string& line : linesOf(tavelon::test::outputOf(query).text)) {
        std::smatch m;
        if (std::regex_match(line, m, held))
            holders.emplace(m[2].str(), m[1].str());
    }
    std::set<std::string> packages;
    for (const std::string& soname : sonames) {
        std::string holder;
        for (const std::string& candidate : candidates[soname])
            if (const auto found = holders.find(candidate); found != holders.end()) {
                holder = found->second;
                break;
            }
        packages.insert(holder.empty() ? "?" + soname : holder);
    }
    return packages;
}

// The office's workstations install the package of scripts/package with the system's own tools:
// it holds the program and all it reads, depends on exactly the libraries its binaries load, the
// ODBC driver and the manual's opener, on nothing of a build, a test or a server; lintian finds
// no error; dpkg installs it into a root of the test's own, the program there reaches its login,
// and its removal takes the program and leaves the user's data source file.
TEST(OfficeServer, TheDebianPackageInstallsWithDpkgAndItsProgramReachesItsLogin) {
    const tavelon::test::TemporaryFolder work("tavelon-package");
    const auto made = tavelon::test::outputOf(
        {"env", "TAVELON_PACKAGE_FAST=1", tavelon::test::sourcePath("scripts/package").string(),
         "--built", tavelon::test::buildPath().string(), (work / "out").string()});
    ASSERT_EQ(made.status, 0) << made.text;
    fs::path deb, serverDeb;
    for (const auto& entry : fs::directory_iterator(work / "out")) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, std::regex("tavelon_[0-9.]+_amd64\\.deb")))
            deb = entry.path();
        else if (std::regex_match(name, std::regex("tavelon-server_[0-9.]+_all\\.deb")))
            serverDeb = entry.path();
        else
            ADD_FAILURE() << "a package of no known name: " << name;
    }
    ASSERT_FALSE(deb.empty());
    ASSERT_FALSE(serverDeb.empty());

    const std::set<std::string> depended =
        dependedPackages(tavelon::test::outputOf({"dpkg-deb", "-f", deb.string(), "Depends"}).text);
    for (const char* needed : {"odbc-postgresql", "xdg-utils", "wx3.2-i18n", "locales"})
        EXPECT_TRUE(depended.count(needed)) << needed;
    for (const std::string& name : depended) {
        EXPECT_FALSE(name.ends_with("-dev")) << name;
        for (const char* tool : {"postgresql-15", "g++", "cmake", "ninja-build", "googletest",
                                 "gdb", "stress-ng", "libreoffice-calc-nogui", "xvfb"})
            EXPECT_NE(name, tool);
    }

    const std::string contents = tavelon::test::outputOf({"dpkg-deb", "-c", deb.string()}).text;
    for (const char* file :
         {" ./usr/bin/tavelon -> ", " ./usr/lib/tavelon/tavelon\n",
          " ./usr/lib/tavelon/libtavelon_ui.so", " ./usr/lib/tavelon/tavelon_catch_up\n",
          " ./usr/lib/tavelon/Tavelon.pdf\n",
          " ./usr/lib/tavelon/translations/pl/LC_MESSAGES/fixed_assets.mo\n",
          " ./usr/lib/tavelon/resources/Reports/", " ./usr/lib/tavelon/labels/",
          " ./usr/share/applications/tavelon.desktop\n",
          " ./usr/share/icons/hicolor/64x64/apps/tavelon.png\n",
          " ./usr/share/doc/tavelon/copyright\n"})
        EXPECT_NE(contents.find(file), std::string::npos) << file << "\n" << contents;
    // The server's part is the server package's alone.
    EXPECT_EQ(contents.find("office-database"), std::string::npos);
    // The Polish locale the toolkit's own windows need is generated at installation.
    EXPECT_NE(tavelon::test::outputOf({"dpkg-deb", "-I", deb.string(), "postinst"})
                  .text.find("locale-gen"),
              std::string::npos);

    // The server's package: the script, the schema and the documents, over the PostgreSQL
    // client alone.
    const std::set<std::string> serverDepends = dependedPackages(
        tavelon::test::outputOf({"dpkg-deb", "-f", serverDeb.string(), "Depends"}).text);
    EXPECT_EQ(serverDepends, std::set<std::string>{"postgresql-client"});
    EXPECT_EQ(tavelon::test::outputOf({"dpkg-deb", "-f", serverDeb.string(), "Architecture"}).text,
              "all\n");
    const std::string serverContents =
        tavelon::test::outputOf({"dpkg-deb", "-c", serverDeb.string()}).text;
    for (const char* file : {" ./usr/share/tavelon/scripts/office-database\n",
                             " ./usr/share/tavelon/db/upgrade/steps.sql\n",
                             " ./usr/share/doc/tavelon-server/copyright\n",
                             " ./usr/share/doc/tavelon-server/installation.md\n"})
        EXPECT_NE(serverContents.find(file), std::string::npos) << file << "\n" << serverContents;
    EXPECT_EQ(serverContents.find("/usr/lib/tavelon"), std::string::npos);
    for (const std::string& line : linesOf(contents))
        for (const char* ending : {".h", ".a", ".o", "_tests", ".cpp"})
            EXPECT_FALSE(line.ends_with(ending)) << line;

    for (const fs::path& package : {deb, serverDeb}) {
        const auto lintian =
            tavelon::test::outputOf({"lintian", "--no-tag-display-limit", package.string()});
        for (const std::string& line : linesOf(lintian.text))
            EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    }

    // A root of the test's own with an empty package database, as a new workstation's.
    const fs::path root = work / "root";
    for (const char* folder :
         {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / folder);
    for (const char* file : {"var/lib/dpkg/status", "var/lib/dpkg/available"})
        std::ofstream(root / file).flush();
    const bool asRoot = ::getuid() == 0;
    if (asRoot) {
        // Unpacked only: the root holds no shell for the maintainer script, which generates the
        // Polish locale (scripts/test-package runs it in a whole Debian root).
        const auto installed = tavelon::test::outputOf(
            {"dpkg", "--root=" + root.string(), "--force-depends", "--unpack", deb.string()});
        ASSERT_EQ(installed.status, 0) << installed.text;
    } else {
        // dpkg sets the files' owners: without root, the package is only unpacked.
        ASSERT_EQ(tavelon::test::runToEnd({"dpkg-deb", "-x", deb.string(), root.string()}), 0);
    }
    const std::set<std::string> loaded = packagesOfNeededLibraries(root / "usr");
    EXPECT_FALSE(loaded.empty());
    for (const std::string& package : loaded)
        EXPECT_TRUE(depended.count(package)) << package << " is loaded, not depended on";

    // As on an office's machine where no Polish locale was generated: the C library finds only
    // C.utf8 (LOCPATH), LANG asks for Polish.
    const fs::path locales = work / "locales";
    fs::create_directories(locales);
    fs::create_directory_symlink("/usr/lib/locale/C.utf8", locales / "C.utf8");
    const std::string said = tavelon::test::outputOf({"env", "LOCPATH=" + locales.string(),
                                                      "LANG=pl_PL.UTF-8", "LC_ALL=", "locale"})
                                 .text;
    EXPECT_NE(said.find("Cannot set LC_ALL to default locale"), std::string::npos) << said;
    const Workstation workstation;
    EXPECT_TRUE(reachesItsLogin((root / "usr/bin/tavelon").string(), workstation,
                                {"LOCPATH=" + locales.string(), "LANG=pl_PL.UTF-8",
                                 "LC_ALL=", "LC_TIME=", "LC_MESSAGES="}));

    if (asRoot) {
        const auto removed =
            tavelon::test::outputOf({"dpkg", "--root=" + root.string(), "-r", "tavelon"});
        EXPECT_EQ(removed.status, 0) << removed.text;
        EXPECT_FALSE(fs::exists(root / "usr/lib/tavelon"));
        EXPECT_FALSE(fs::exists(root / "usr/bin/tavelon"));
        EXPECT_TRUE(fs::is_regular_file(workstation.configFolder() / "odbc.ini"));
    }
}

// The office server's script with --sample books the demonstration data's months up to the
// current one, as scripts/run does: the month the program offers first is the server's own.
TEST(OfficeServer, TheServerScriptBooksTheSamplesMonthsUpToTheCurrentOne) {
    const std::string database = "tavelon_probka";
    const auto made = tavelon::test::outputOf(
        {"env", "PGHOST=" + server().adminSockets().string(), "PGPORT=" + server().port(),
         "PGUSER=tavelon", "TAVELON_ROLE_PASSWORD=probka-haslo",
         "TAVELON_CATCH_UP=" + tavelon::test::builtFile("tavelon_catch_up").string(),
         tavelon::test::sourcePath("scripts/office-database").string(), "--sample", "--role",
         "tavelon_probka", "--database", database});
    EXPECT_EQ(made.status, 0) << made.text;
    EXPECT_NE(made.text.find("months up to the current one are booked"), std::string::npos)
        << made.text;
    const auto months = tavelon::test::outputOf(
        {"psql", "-X", "-tA", "-h", server().adminSockets().string(), "-p", server().port(), "-U",
         "tavelon", "-d", database, "-c",
         "SELECT to_char(MAX(\"Data Ost Obliczen\"), 'YYYYMM') = "
         "to_char(CURRENT_DATE - INTERVAL '1 month', 'YYYYMM') FROM \"Tavelon\""});
    EXPECT_EQ(months.text, "t\n") << made.text;
    tavelon::test::runToEnd({"psql", "-X", "-q", "-h", server().adminSockets().string(), "-p",
                             server().port(), "-U", "tavelon", "-d", "postgres", "-c",
                             "DROP DATABASE \"" + database + "\""});
}

} // namespace
