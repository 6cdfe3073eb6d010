// A stand-in for libtavelon_ui.so: the library's exports with its own declarations, which record
// every call and answer as the test scripted. Two more exports let the test read the record and
// write the script (see dialog_library_standin.h). Built once; the variants that lack one export
// link these same objects with another version script.

#include "tavelon/test/recorded_text.h"
#include "ui/tavelon_ui.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
    // Answers per name: each call takes the front one, the last one stays.
    std::map<std::string, std::deque<std::string>> answers;
    std::string journal;
};

State& state() {
    static State s;
    return s;
}

// One argument as the record shows it; an absent text as "null".
std::string quoted(const char* text) {
    return text ? tavelon::test::recordedText(text) : "null";
}

std::string arg(const char* text) {
    return quoted(text);
}
std::string arg(char* buffer) {
    return buffer ? "buffer" : "null";
}
std::string arg(int value) {
    return std::to_string(value);
}
std::string arg(unsigned value) {
    return std::to_string(value);
}
std::string arg(std::uint16_t value) {
    return std::to_string(value);
}
std::string arg(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}
// An in-out number shows the value it held on entry.
template <typename T>
std::string arg(T* value) {
    return value ? "*" + arg(*value) : "null";
}
std::string arg(const wxBitmap* bitmap) {
    return bitmap ? "bitmap" : "null";
}
std::string arg(tavelon_refresh_function f) {
    return f ? "function" : "null";
}
std::string arg(tavelon_differences_function f) {
    return f ? "function" : "null";
}
std::string arg(const tavelon_report_constant* list) {
    if (!list)
        return "null";
    std::string out = "{";
    for (const tavelon_report_constant* c = list; c->name; ++c)
        out += (c == list ? "" : ", ") + quoted(c->name) + ": " + quoted(c->value);
    return out + "}";
}
std::string arg(const tavelon_report_array_constant* list) {
    if (!list)
        return "null";
    std::string out = "{";
    for (const tavelon_report_array_constant* c = list; c->array; ++c)
        out += (c == list ? "" : ", ") + quoted(c->array) + "[" + quoted(c->key) +
               "]: " + quoted(c->value);
    return out + "}";
}

void append(const std::string& line) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.calls.push_back(line);
    if (!s.journal.empty())
        std::ofstream(s.journal, std::ios::app) << line << '\n';
}

template <typename... Args>
void record(const char* name, const Args&... args) {
    std::string line = std::string(name) + "(";
    [[maybe_unused]] const char* separator = "";
    ((line += separator + arg(args), separator = ", "), ...);
    append(line + ")");
}

// The scripted answer for the name, or the fallback when none is scripted.
std::string answer(const std::string& name, const std::string& fallback) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.answers.find(name);
    if (it == s.answers.end() || it->second.empty())
        return fallback;
    std::string value = it->second.front();
    if (it->second.size() > 1)
        it->second.pop_front();
    return value;
}

int number(const std::string& name, int fallback) {
    const std::string value = answer(name, std::to_string(fallback));
    try {
        return std::stoi(value);
    } catch (...) {
        return fallback;
    }
}

// The scripted answer split at "\n" into its fields.
std::vector<std::string> fields(const std::string& name, const std::string& fallback) {
    std::vector<std::string> out;
    std::istringstream in(answer(name, fallback));
    for (std::string field; std::getline(in, field, '\n');)
        out.push_back(field);
    return out;
}

void copyInto(char* out, std::size_t size, std::string_view text) {
    if (!out || size == 0)
        return;
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void unloaded() __attribute__((destructor));
void unloaded() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.journal.empty())
        std::ofstream(s.journal, std::ios::app) << "unloaded\n";
}

} // namespace

// Copies the record, one call a line, into out (at most size bytes, zero included); answers the
// length of the whole record.
STANDIN_EXPORT std::size_t tavelon_standin_record(char* out, std::size_t size) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string text;
    for (const std::string& call : s.calls)
        text += call + '\n';
    copyInto(out, size, text);
    return text.size();
}

// Adds an answer for the name (an export, or "<export>:callbacks"); a null answer forgets the
// name's answers; a null name forgets the record and every answer. The name "journal" names a
// file to which each call is appended as it is made, and "unloaded" when the library goes.
STANDIN_EXPORT void tavelon_standin_script(const char* name, const char* value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!name) {
        s.calls.clear();
        s.answers.clear();
        s.journal.clear();
    } else if (std::string_view(name) == "journal") {
        s.journal = value ? value : "";
    } else if (!value) {
        s.answers.erase(name);
    } else {
        s.answers[name].push_back(value);
    }
}

int init_wx(void) {
    record("init_wx");
    return number("init_wx", 1);
}

void close_wx(void) {
    record("close_wx");
}

void check_updates(void) {
    record("check_updates");
}

void show_about_dialog(void) {
    record("show_about_dialog");
}

int show_add_item_dialog(void) {
    record("show_add_item_dialog");
    return number("show_add_item_dialog", -1);
}

int show_edit_item_dialog(void) {
    record("show_edit_item_dialog");
    return number("show_edit_item_dialog", -1);
}

// Records its arguments and answers the scripted code; the outputs stay as they were.
int depreciation(unsigned int method, std::uint16_t regMonth, std::uint16_t regYear,
                 std::uint16_t calcMonth, std::uint16_t calcYear, std::uint16_t* lastMonth,
                 std::uint16_t* lastYear, std::uint16_t* fullMonth, std::uint16_t* fullYear,
                 double value, double* accumulated, double degrBase, double costLimit, double* cost,
                 double* depr, double rate, double coefficient, double amount) {
    record("depreciation", method, regMonth, regYear, calcMonth, calcYear, lastMonth, lastYear,
           fullMonth, fullYear, value, accumulated, degrBase, costLimit, cost, depr, rate,
           coefficient, amount);
    return number("depreciation", 0);
}

void create_user_manager(void) {
    record("create_user_manager");
}

void set_user_manager_parent(void) {
    record("set_user_manager_parent");
}

void delete_user_manager(void) {
    record("delete_user_manager");
}

// Answer: result "\n" user name "\n" password; both buffers are filled in every case.
int login_dialog(char* userName, char* password) {
    record("login_dialog", userName, password);
    std::vector<std::string> answer = fields("login_dialog", "0");
    answer.resize(3);
    copyInto(userName, loginBufferSize, answer[1]);
    copyInto(password, loginBufferSize, answer[2]);
    try {
        return std::stoi(answer[0]);
    } catch (...) {
        return 0;
    }
}

void user_manager_dialog(void) {
    record("user_manager_dialog");
}

void access_manager_dialog(void) {
    record("access_manager_dialog");
}

void register_access_manager_object(const char* group, const char* name, const wxBitmap* bitmap,
                                    const char* description) {
    record("register_access_manager_object", group, name, bitmap, description);
}

void unregister_access_manager_object(const char* name) {
    record("unregister_access_manager_object", name);
}

int check_object_access(const char* name) {
    record("check_object_access", name);
    return number("check_object_access", 0);
}

// Answer of "communication_dialog:callbacks": the host's functions to call, in order, separated
// by "," ("refresh", "differences"); the differences function gets the stocktaking name.
void communication_dialog(const char* collectorType, const char* transmissionSettings,
                          const char* itemsSql, int leadingZeros, const char* stocktakingName,
                          tavelon_refresh_function refresh,
                          tavelon_differences_function showDifferences) {
    record("communication_dialog", collectorType, transmissionSettings, itemsSql, leadingZeros,
           stocktakingName, refresh, showDifferences);
    std::istringstream in(answer("communication_dialog:callbacks", ""));
    for (std::string callback; std::getline(in, callback, ',');) {
        if (callback == "refresh" && refresh)
            refresh();
        else if (callback == "differences" && showDifferences)
            showDifferences(stocktakingName ? stocktakingName : "");
    }
}

// Answer of "settings_dialog:callbacks": how many times the refresh function is called.
int settings_dialog(tavelon_refresh_function refresh) {
    record("settings_dialog", refresh);
    for (int i = number("settings_dialog:callbacks", 0); i > 0 && refresh; --i)
        refresh();
    return number("settings_dialog", 0);
}

void export_import_dialog(const char* viewSql, const char* tableName) {
    record("export_import_dialog", viewSql, tableName);
}

void report_dialog_html(const char* page, int showSysPrintDialog) {
    record("report_dialog_html", page, showSysPrintDialog);
}

void report_dialog_html_file(const char* path, int showSysPrintDialog) {
    record("report_dialog_html_file", path, showSysPrintDialog);
}

void print_documents(const char* rowsSql, int reportWhenEmpty) {
    record("print_documents", rowsSql, reportWhenEmpty);
}

void document_dialog(const char* documentSql, const char* viewSql) {
    record("document_dialog", documentSql, viewSql);
}

void report_dialog_sql(const char* sql, const char* dataSource, const char* title,
                       const tavelon_report_constant* constants,
                       const tavelon_report_array_constant* arrayConstants,
                       const char* afterHeaderScript, const char* afterRowScript,
                       int showSysPrintDialog) {
    record("report_dialog_sql", sql, dataSource, title, constants, arrayConstants,
           afterHeaderScript, afterRowScript, showSysPrintDialog);
}

// Copies the text unchanged, within the length the library's declaration allows.
void convert_utf8_to_local(char* out, const char* text) {
    record("convert_utf8_to_local", out, text);
    const std::string_view source = text ? std::string_view(text) : std::string_view();
    copyInto(out, source.size() + 1, source);
}

void label_dialog(const char* viewSql, int itemId) {
    record("label_dialog", viewSql, itemId);
}

void create_progress_dialog(const char* title, const char* message, int maximum) {
    record("create_progress_dialog", title, message, maximum);
}

void set_progress_dialog_size(int width, int height) {
    record("set_progress_dialog_size", width, height);
}

int update_progress_dialog(int value, const char* message) {
    record("update_progress_dialog", value, message);
    return number("update_progress_dialog", 1);
}

void delete_progress_dialog(void) {
    record("delete_progress_dialog");
}

void inventory_report_dialog(const char* stocktakingName, const char* itemsSql,
                             const char* committeeName, int showSysPrintDialog) {
    record("inventory_report_dialog", stocktakingName, itemsSql, committeeName, showSysPrintDialog);
}

void differences_report_dialog(const char* stocktakingName, const char* itemsSql,
                               int showSysPrintDialog) {
    record("differences_report_dialog", stocktakingName, itemsSql, showSysPrintDialog);
}

// Answer: result "\n" rate "\n" symbol; the outputs are written only on a result of 1.
int gus_dialog(double* rate, char* symbol) {
    record("gus_dialog", rate, symbol);
    std::vector<std::string> answer = fields("gus_dialog", "0");
    answer.resize(3);
    if (answer[0] != "1")
        return 0;
    if (rate)
        *rate = std::strtod(answer[1].c_str(), nullptr);
    copyInto(symbol, gusSymbolSize, answer[2]);
    return 1;
}

// Answer: the message to write (none: the empty text).
void deprec_args_test(char* message, const char* args) {
    record("deprec_args_test", message, args);
    copyInto(message, deprecArgsMessageSize, answer("deprec_args_test", ""));
}
