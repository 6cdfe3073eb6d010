#include "tavelon/test/database_fixture.h"

#include "platform/odbc/statement.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tavelon::test {

namespace {

std::string suiteDatabase;
// The tables of the running suite that each test gets back as they were kept.
std::vector<std::string> keptTables;
// Their triggers, made again after their rows are back (a copy does not carry them).
std::vector<std::string> keptTriggers;

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string keptCopy(const std::string& table) {
    return quoted("kept:" + table);
}

// Makes the table `to` again as a copy of `from` (both quoted names), structure and rows.
void copyTable(odbc::Connection& connection, const std::string& from, const std::string& to) {
    connection.execute("DROP TABLE IF EXISTS " + to + " CASCADE");
    connection.execute("CREATE TABLE " + to + " (LIKE " + from + " INCLUDING ALL)");
    connection.execute("INSERT INTO " + to + " SELECT * FROM " + from);
}

std::string adminConnectionString() {
    return "DSN=TAVELON;Database=postgres";
}

// A script that cannot be read fails the suite rather than leaving its tables empty.
std::string readScript(const std::filesystem::path& file) {
    if (!std::ifstream(file, std::ios::binary))
        throw std::runtime_error("cannot read the script " + file.string());
    return readFile(file);
}

// Runs a file of statements separated by ";" at line ends.
void runStatements(odbc::Connection& connection, const std::string& text) {
    // Split at ";" ending a line, skipping "--" comment lines: the schema files keep to that form.
    std::istringstream lines(text);
    std::string line;
    std::string statement;
    auto flush = [&] {
        if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
            connection.execute(statement);
        statement.clear();
    };
    while (std::getline(lines, line)) {
        auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "--") == 0)
            continue;
        auto last = line.find_last_not_of(" \t\r");
        if (last != std::string::npos && line[last] == ';') {
            statement += line.substr(0, last);
            flush();
        } else {
            statement += line + "\n";
        }
    }
    flush();
}

// The schema of db/ made once in a process, as the template every suite's database is copied
// from: copying is far cheaper than running the scripts again for each suite. Dropped at exit.
class SchemaTemplate {
public:
    explicit SchemaTemplate(std::shared_ptr<odbc::Environment> environment)
        : environment_(std::move(environment))
        , name_("tvt_" + std::to_string(::getpid()) + "_schema") {
        odbc::Connection admin(environment_);
        admin.connect(adminConnectionString());
        admin.execute("DROP DATABASE IF EXISTS \"" + name_ + "\"");
        admin.execute("CREATE DATABASE \"" + name_ + "\" ENCODING 'UTF8' TEMPLATE template0");
        // Closed before any copy: a template with a connection cannot be copied.
        odbc::Connection target(environment_);
        target.connect("DSN=TAVELON;Database=" + name_);
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(sourcePath("db")))
            if (entry.path().extension() == ".sql")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            runStatements(target, readScript(file));
    }
    ~SchemaTemplate() {
        try {
            odbc::Connection admin(environment_);
            admin.connect(adminConnectionString());
            admin.execute("DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
        } catch (const std::exception&) {
            // The test cluster is thrown away whole after the run anyway.
        }
    }
    SchemaTemplate(const SchemaTemplate&) = delete;
    SchemaTemplate& operator=(const SchemaTemplate&) = delete;

    const std::string& name() const { return name_; }

private:
    std::shared_ptr<odbc::Environment> environment_;
    std::string name_;
};

} // namespace

const std::string& DatabaseTest::schemaTemplate() {
    // A run's cluster may hold the schema made once for all its programs (scripts/test): each
    // program then copies it instead of running db/ again.
    // A program that runs on a cluster of its own makes its own.
    static const std::string shared = [] {
        const char* name = std::getenv("TAVELON_TEST_SCHEMA_TEMPLATE");
        if (!name || !*name)
            return std::string();
        odbc::Connection admin(environment());
        admin.connect(adminConnectionString());
        const bool there =
            admin.query("SELECT 1 FROM pg_database WHERE datname = ?", {odbc::Value(name)})
                .rowCount() == 1;
        return there ? std::string(name) : std::string();
    }();
    if (!shared.empty())
        return shared;
    static const SchemaTemplate made(environment());
    return made.name();
}

std::shared_ptr<odbc::Environment> DatabaseTest::environment() {
    static std::shared_ptr<odbc::Environment> env = odbc::Environment::create();
    return env;
}

const std::string& DatabaseTest::databaseName() {
    return suiteDatabase;
}

std::string DatabaseTest::connectionString() {
    return "DSN=TAVELON;Database=" + suiteDatabase;
}

void DatabaseTest::runScript(odbc::Connection& connection, const std::string& text) {
    runStatements(connection, text);
}

void DatabaseTest::loadScript(const std::string& file) {
    odbc::Connection connection(environment());
    connection.connect(connectionString());
    runScript(connection, readScript(file));
}

void DatabaseTest::loadSampleData() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(sourcePath("db/sample")))
        if (entry.path().extension() == ".sql")
            files.push_back(entry.path());
    if (files.empty())
        throw std::runtime_error("no demonstration data scripts in db/sample");
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        loadScript(file.string());
}

void DatabaseTest::SetUpTestSuite() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
    std::string suite = info ? info->name() : "suite";
    std::transform(suite.begin(), suite.end(), suite.begin(), [](unsigned char c) {
        return static_cast<char>(std::isalnum(c) ? std::tolower(c) : '_');
    });
    suiteDatabase = "tvt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
                    suite.substr(0, 30);

    const std::string& schema = schemaTemplate();
    odbc::Connection admin(environment());
    admin.connect(adminConnectionString());
    admin.execute("DROP DATABASE IF EXISTS \"" + suiteDatabase + "\"");
    admin.execute("CREATE DATABASE \"" + suiteDatabase + "\" TEMPLATE \"" + schema + "\"");
}

void DatabaseTest::keepTables(const std::vector<std::string>& tables) {
    odbc::Connection connection(environment());
    connection.connect(connectionString());
    for (const std::string& table : tables) {
        copyTable(connection, quoted(table), keptCopy(table));
        keptTables.push_back(table);
        const auto triggers =
            connection.query("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = "
                             "CAST(? AS regclass) AND NOT tgisinternal ORDER BY tgname",
                             {odbc::Value(quoted(table))});
        for (std::size_t r = 0; r < triggers.rowCount(); ++r)
            keptTriggers.push_back(triggers.at(r, 0).toString());
    }
}

void DatabaseTest::TearDownTestSuite() {
    keptTables.clear();
    keptTriggers.clear();
    if (suiteDatabase.empty())
        return;
    odbc::Connection admin(environment());
    admin.connect(adminConnectionString());
    admin.execute("DROP DATABASE IF EXISTS \"" + suiteDatabase + "\" WITH (FORCE)");
    suiteDatabase.clear();
}

void DatabaseTest::SetUp() {
    connection_ = connect();
    for (const std::string& table : keptTables)
        copyTable(*connection_, keptCopy(table), quoted(table));
    for (const std::string& trigger : keptTriggers)
        connection_->execute(trigger);
}

void DatabaseTest::TearDown() {
    connection_.reset();
}

std::vector<std::string> DatabaseTest::tableLines(const std::string& table) {
    std::vector<std::string> lines;
    const auto rs = db().query("SELECT * FROM \"" + table + "\"");
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < rs.columnCount(); ++c)
            line += (c ? "|" : "") + rs.at(r, c).toString();
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::unique_ptr<odbc::Connection> DatabaseTest::connect() const {
    auto connection = std::make_unique<odbc::Connection>(environment());
    connection->connect(connectionString());
    return connection;
}

} // namespace tavelon::test
