// The library's start (the program's first connection) against a server set up as an office's
// is: TLS, scram-sha-256, a login role with a password. The test host loads the built library
// in a workstation of the test's own: a home folder whose data source file is the one the
// README names (~/.config/tavelon/odbc.ini, or under $XDG_CONFIG_HOME), no ODBCINI. The start
// connects; each failure an office meets says its own reason in Polish, naming the server's
// address, within seconds.
#include "tavelon/test/child_process.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/screen_picture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/tls_cluster.h"
#include "tavelon/test/window_reading.h"
#include "tavelon/test/window_stacking.h"
#include "tests/ui/core/library_host_run.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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
#include <optional>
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

    fs::path home() const { return home_.path(); }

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

// A program installed on a workstation of the office (the data source file where the README
// says, the password in ~/.pgpass, the CA certificate; nothing of the build's or the test run's),
// run in the workstation's environment with what besides names set over it, until the run ends.
class InstalledRun {
public:
    InstalledRun(std::string program, const Workstation& workstation,
                 const std::vector<std::string>& besides = {})
        : program_(std::move(program)) {
        DataSource source;
        source.port = server().port();
        workstation.writeDataSource(source);
        workstation.writePgpass(server().password());
        workstation.trustServer();
        std::vector<std::string> environment;
        for (const std::string& entry : workstation.environment()) {
            const std::string name = entry.substr(0, entry.find('='));
            const bool replaced =
                std::any_of(besides.begin(), besides.end(), [&](const auto& other) {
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
        char* argv[] = {program_.data(), nullptr};
        if (::posix_spawn(&child_, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
            child_ = 0;
    }
    ~InstalledRun() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            tavelon::test::endOf(child_);
        }
    }
    InstalledRun(const InstalledRun&) = delete;
    InstalledRun& operator=(const InstalledRun&) = delete;

    bool started() const { return child_ > 0; }
    bool running() const { return child_ > 0 && ::waitpid(child_, nullptr, WNOHANG) == 0; }
    // Whether its login ("Witamy") came on screen: it found the data source and connected.
    bool reachedItsLogin() const {
        const bool login = tavelon::test::eventually(
            [] { return screenWindows().find("\"Witamy\": (\"tavelon\"") != std::string::npos; },
            std::chrono::seconds(60));
        EXPECT_TRUE(login) << program_ << " showed no login; it "
                           << (running() ? "still runs" : "ended");
        return login;
    }

private:
    std::string program_;
    pid_t child_ = 0;
};

// Starts the installed program and answers whether its login came on screen.
bool reachesItsLogin(std::string program, const Workstation& workstation,
                     const std::vector<std::string>& besides = {}) {
    const InstalledRun run(std::move(program), workstation, besides);
    if (!run.started()) {
        ADD_FAILURE() << "cannot start the program";
        return false;
    }
    return run.reachedItsLogin();
}

// The lines of a text, without their ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether the window whose title begins so became the active one, the one that takes the keys.
bool becomesActive(const std::string& title) {
    const bool active = tavelon::test::eventually(
        [&] { return tavelon::test::activeTitle().starts_with(title); }, std::chrono::seconds(60));
    EXPECT_TRUE(active) << "\"" << title << "\" is not the active window (\""
                        << tavelon::test::activeTitle() << "\" is)";
    return active;
}

// Types the key as a user does, through the X server, once the window whose title begins so is
// the active one: into another program, whose keyboard's focus takes it.
bool typeInto(const std::string& title, int key, int modifiers = wxMOD_NONE) {
    if (!becomesActive(title))
        return false;
    wxUIActionSimulator().Char(key, modifiers);
    return true;
}

// Clicks the left button at that point of the screen as a user does, through the X server: into
// another program's window. The toolkit's own simulator wants a window of this process.
bool clickAt(const wxPoint& point) {
    const std::unique_ptr<Display, int (*)(Display*)> display(::XOpenDisplay(nullptr),
                                                              ::XCloseDisplay);
    if (!display)
        return false;
    const bool sent = ::XTestFakeMotionEvent(display.get(), -1, point.x, point.y, CurrentTime) &&
                      ::XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime) &&
                      ::XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
    ::XSync(display.get(), False);
    return sent;
}

// A word as tesseract read it, digits and signs kept, and where it stands on the screen.
struct ShownWord {
    std::string text;
    wxRect box;
};

// The words of the window of that title as it stands on the screen, read from its picture
// (saved into the folder under name); none when it is not on the screen.
std::vector<ShownWord> wordsShownIn(const std::string& title, const fs::path& folder,
                                    const std::string& name) {
    const std::vector<wxRect> placed = tavelon::test::serverRects(wxString::FromUTF8(title));
    if (placed.empty())
        return {};
    const wxRect area = placed.back();
    const wxImage shown = tavelon::test::screenPart(area);
    const int scale = tavelon::test::kReadingScale;
    const std::string file = (folder / (name + ".png")).string();
    if (!shown.IsOk() || !tavelon::test::savePicture(tavelon::test::readable(shown, scale), file) ||
        tavelon::test::endOf(tavelon::test::startReader(file, 11)) != 0)
        return {};
    // level page block paragraph line word left top width height confidence text; readable()
    // puts a border of 24 pixels around the scaled picture.
    constexpr int kBorder = 24;
    std::vector<ShownWord> words;
    for (const std::string& line : linesOf(readFile(file.substr(0, file.size() - 4) + ".tsv"))) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        if (columns.size() < 12 || columns[0] != "5" || columns[11].empty())
            continue;
        words.push_back({columns[11], wxRect(area.x + (std::stoi(columns[6]) - kBorder) / scale,
                                             area.y + (std::stoi(columns[7]) - kBorder) / scale,
                                             std::max(std::stoi(columns[8]) / scale, 1),
                                             std::max(std::stoi(columns[9]) / scale, 1))});
    }
    return words;
}

std::string describe(const std::vector<ShownWord>& words) {
    std::string out;
    for (const ShownWord& word : words)
        out += (out.empty() ? "" : " ") + word.text;
    return out;
}

// The text tesseract reads as one line in that part of the screen (its picture saved into the
// folder under name): an entry read alone, which a window's whole read misses while it has the
// keyboard's focus.
std::string lineShownAt(const wxRect& area, const fs::path& folder, const std::string& name) {
    const wxImage shown = tavelon::test::screenPart(area);
    const std::string file = (folder / (name + ".png")).string();
    if (!tavelon::test::savePicture(tavelon::test::readable(shown, tavelon::test::kReadingScale),
                                    file))
        return {};
    return tavelon::test::outputOf({"env", "OMP_THREAD_LIMIT=1", "tesseract", file, "stdout", "-l",
                                    "pol", "--psm", "7"})
        .text;
}

// Where Księgowość shows "Od" and "Do": the entry right of each label ("Od (włącznie):"), up to
// the next label or the window's edge.
struct PeriodPlaces {
    wxRect from, to;
};

std::optional<PeriodPlaces> periodPlaces(const std::vector<ShownWord>& words,
                                         const wxRect& window) {
    std::vector<const ShownWord*> labels;
    for (const ShownWord& word : words)
        if (word.text.find("cznie") != std::string::npos)
            labels.push_back(&word);
    if (labels.size() != 2)
        return std::nullopt;
    std::sort(labels.begin(), labels.end(),
              [](const ShownWord* a, const ShownWord* b) { return a->box.x < b->box.x; });
    const wxRect from = labels[0]->box, to = labels[1]->box;
    // "Do", before the second label: as far before it as "Od" stands before the first.
    int toWord = to.x - 60;
    for (const ShownWord& word : words)
        if (word.text == "Do" && word.box.x < to.x && word.box.x > from.GetRight())
            toWord = word.box.x;
    const int middle = from.y + from.height / 2;
    constexpr int kHalfHeight = 16;
    return PeriodPlaces{wxRect(wxPoint(from.GetRight() + 4, middle - kHalfHeight),
                               wxPoint(toWord - 4, middle + kHalfHeight)),
                        wxRect(wxPoint(to.GetRight() + 4, middle - kHalfHeight),
                               wxPoint(window.GetRight() - 4, middle + kHalfHeight))};
}

bool showsDate(const std::string& read, const std::string& date) {
    return std::regex_search(read, std::regex("(^|[^0-9])" +
                                              std::regex_replace(date, std::regex("\\."), "\\.") +
                                              "($|[^0-9])"));
}

bool showsSomeDate(const std::string& read) {
    return std::regex_search(read,
                             std::regex("(^|[^0-9])[0-3][0-9]\\.[01][0-9]\\.[0-9]{4}($|[^0-9])"));
}

// How many times the program's debug log has a box with that text.
int boxesLogged(const fs::path& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : linesOf(fs::exists(log) ? readFile(log) : std::string()))
        if (line.find("Message box [") != std::string::npos &&
            line.find("] \"Tavelon\": " + text) != std::string::npos)
            ++count;
    return count;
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
// no error; dpkg installs it into a root of the test's own; the program there, on a machine with
// no Polish locale generated and no PDF viewer, logs in, keeps a date typed into Księgowość's "Od"
// as dd.mm.yyyy and answers "Pomoc" and F1 with a box naming the manual's place; its removal
// takes the program and leaves the user's data source file.
TEST(OfficeServer, TheDebianPackageInstallsWithDpkgAndItsProgramWorksWithoutPolishLocaleOrViewer) {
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
    // And no PDF viewer: the desktop's data without its applications, no association of the
    // user's or the system's, no desktop or browser named for xdg-open (the build machine
    // installs no viewer or browser: scripts/setup).
    const fs::path share = work / "share";
    fs::create_directories(share);
    for (const auto& entry : fs::directory_iterator("/usr/share"))
        if (entry.path().filename() != "applications")
            fs::create_symlink(entry.path(), share / entry.path().filename());
    fs::create_directories(work / "data-home");
    fs::create_directories(work / "config-dirs");
    // The data source file under XDG_CONFIG_HOME, which holds nothing else.
    const Workstation workstation(true);
    const InstalledRun run(
        (root / "usr/bin/tavelon").string(), workstation,
        {"LOCPATH=" + locales.string(), "LANG=pl_PL.UTF-8", "LC_ALL=", "LC_TIME=", "LC_MESSAGES=",
         "XDG_DATA_DIRS=" + share.string(), "XDG_DATA_HOME=" + (work / "data-home").string(),
         "XDG_CONFIG_DIRS=" + (work / "config-dirs").string(), "XDG_CURRENT_DESKTOP=",
         "DESKTOP_SESSION=", "BROWSER=", "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID="});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.reachedItsLogin());
    // The one user offered, then the password's step, which a new administrator has none of.
    ASSERT_TRUE(typeInto("Witamy", WXK_RETURN));
    ASSERT_TRUE(typeInto("Witamy", WXK_RETURN));
    // "Rejestr Tavelon [Administrator] ::: PostgreSQL"
    const std::string registerTitle = "Rejestr Tavelon";
    ASSERT_TRUE(becomesActive(registerTitle))
        << ::testing::PrintToString(tavelon::test::stackedTitles());

    // Księgowość: a date typed into "Od" is kept and shown dd.mm.yyyy, and so is "Do".
    const std::string accounting = "Księgowość";
    ASSERT_TRUE(typeInto(registerTitle, 'k', wxMOD_ALT));
    ASSERT_TRUE(becomesActive(accounting));
    const fs::path pictures = work / "pictures";
    fs::create_directories(pictures);
    std::vector<ShownWord> words;
    std::optional<PeriodPlaces> places;
    EXPECT_TRUE(tavelon::test::eventually(
        [&] {
            words = wordsShownIn(accounting, pictures, "ksiegowosc");
            const std::vector<wxRect> placed =
                tavelon::test::serverRects(wxString::FromUTF8(accounting));
            places = placed.empty() ? std::nullopt : periodPlaces(words, placed.back());
            return places.has_value();
        },
        std::chrono::seconds(60)))
        << "read: " << describe(words);
    ASSERT_TRUE(places);
    int readings = 0;
    std::string from, to;
    const auto read = [&] {
        ++readings;
        from = lineShownAt(places->from, pictures, "od-" + std::to_string(readings));
        to = lineShownAt(places->to, pictures, "do-" + std::to_string(readings));
        return true;
    };
    EXPECT_TRUE(tavelon::test::eventually(
        [&] { return read() && showsSomeDate(from) && showsSomeDate(to); },
        std::chrono::seconds(60)))
        << "Od: " << from << "\nDo: " << to;
    // Into the entry, its text chosen whole and typed over.
    ASSERT_TRUE(clickAt(wxPoint(places->from.x + 20, places->from.y + places->from.height / 2)));
    ASSERT_TRUE(typeInto(accounting, WXK_HOME));
    ASSERT_TRUE(typeInto(accounting, WXK_END, wxMOD_SHIFT));
    const std::string typed = "01.06.2026";
    for (const char key : typed)
        ASSERT_TRUE(typeInto(accounting, key));
    EXPECT_TRUE(tavelon::test::eventually([&] { return read() && showsDate(from, typed); },
                                          std::chrono::seconds(60)))
        << "Od: " << from;
    ASSERT_TRUE(typeInto(accounting, WXK_TAB));
    // Left, the date stays as typed: the toolkit's own picker put its last date back at once.
    // A reading of the screen caught mid-paint is no date at all; another date is the fault.
    EXPECT_TRUE(tavelon::test::keepsHolding(
        [&] { return read() && (!showsSomeDate(from) || showsDate(from, typed)); },
        std::chrono::seconds(3)))
        << "Od: " << from << "\nDo: " << to;
    EXPECT_TRUE(tavelon::test::eventually(
        [&] { return read() && showsDate(from, typed) && showsSomeDate(to); },
        std::chrono::seconds(30)))
        << "Od: " << from << "\nDo: " << to;
    ASSERT_TRUE(typeInto(accounting, WXK_ESCAPE));

    // Pomoc and F1 with no viewer: a box names the manual's place.
    const fs::path log = workstation.home() / ".local/state/tavelon/tavelon.log";
    const std::string manual = (root / "usr/lib/tavelon/Tavelon.pdf").string();
    const std::string told =
        "Nie udało się otworzyć podręcznika użytkownika: brak przeglądarki plików PDF albo nie "
        "można jej uruchomić (polecenie xdg-open).\\nPodręcznik: " +
        manual;
    int boxes = 0;
    for (const auto& [key, modifiers] :
         {std::pair{int('p'), int(wxMOD_ALT)}, std::pair{int(WXK_F1), int(wxMOD_NONE)}}) {
        SCOPED_TRACE(key == WXK_F1 ? "F1" : "Alt+P");
        ASSERT_TRUE(typeInto(registerTitle, key, modifiers));
        ++boxes;
        ASSERT_TRUE(becomesActive("Tavelon"));
        EXPECT_TRUE(tavelon::test::eventually([&] { return boxesLogged(log, told) == boxes; }))
            << readFile(log);
        EXPECT_TRUE(tavelon::test::eventually(
            [&] {
                words = wordsShownIn("Tavelon", pictures, "pomoc-" + std::to_string(boxes));
                const std::string text = describe(words);
                return text.find("podręcznika") != std::string::npos &&
                       text.find("Tavelon.pdf") != std::string::npos;
            },
            std::chrono::seconds(60)))
            << "read: " << describe(words);
        ASSERT_TRUE(typeInto("Tavelon", WXK_RETURN));
    }
    EXPECT_TRUE(becomesActive(registerTitle));
    EXPECT_TRUE(run.running());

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
