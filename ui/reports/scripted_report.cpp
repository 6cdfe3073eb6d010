/*
 * Builds report pages in two ways. runReportScript() and writeReportScript() both go through
 * runScript(), which loads the engine libraries, registers the host functions, opens the
 * extensions, sets the variables, compiles and runs; the first returns the page as a string, the
 * second passes it on in blocks. The host functions reach the current run through
 * runningGeneration, which also bars a second run at the same time. sqlReportScript() and
 * sqlReportConstants() prepare the script and variables for such a run, while recordReportPage()
 * fills a built-in template directly from a query row. Both templates share fillPlaceholders().
 */
#include "ui/reports/scripted_report.h"

#include "engine/zerva_host.h"
#include "platform/polish_number.h"
#include "platform/utf8_text.h"
#include "ui/core/file_helpers.h"
#include "ui/core/html_escape.h"
#include "ui/core/query.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/code_pages.h"
#include "ui/text/date_text.h"
#include "ui/text/number_text.h"
#include "ui/text/time_text.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

namespace tavelon::ui {

namespace {

using zerva::host::Name;

wxString fromEngine(const std::string& text) {
    return fromUtf8(local_to_utf8(text));
}

// What the host functions reach while a script runs: the engine's value functions and the
// progress of the one report being made. Host functions take no data of their own, so this
// lives at module level, set for the run only.
struct Generation {
    // References only: they stay valid because runScript() keeps what they refer to alive until
    // the run is over.
    const zerva::host::Functions& functions;
    platform::ProgressScope& progress;
};

// Null whenever no run is in progress; the host functions then return a null value and runScript()
// takes it as free to start.
Generation* runningGeneration = nullptr;

// Clears the pointer on every way out of runScript(), early returns and exceptions included. It
// sets null rather than restoring an earlier value, which is enough because runs never nest.
class ScopedGeneration {
public:
    explicit ScopedGeneration(Generation& generation) { runningGeneration = &generation; }
    ~ScopedGeneration() { runningGeneration = nullptr; }
    ScopedGeneration(const ScopedGeneration&) = delete;
    ScopedGeneration& operator=(const ScopedGeneration&) = delete;
};

zerva_value* hostTranslate(zerva_value* argument) {
    if (!runningGeneration)
        return nullptr;
    const zerva::host::Functions& f = runningGeneration->functions;
    // The engine may give no text for the value; an empty string is then looked up.
    const char* text = f.value_as_string(argument);
    const wxString translated = wxGetTranslation(fromEngine(text ? text : ""));
    return f.value_create_string(translated.utf8_string().c_str());
}

zerva_value* hostProgress(zerva_value* argument) {
    if (!runningGeneration)
        return nullptr;
    const zerva::host::Functions& f = runningGeneration->functions;
    // For example 99.9 shows as 99, -5 as 0 and 250 as 100. NaN is tested apart because clamp()
    // lets it through and converting it to an int is undefined.
    const double number = f.value_as_number(argument);
    // Truncated toward zero, and never outside the bar.
    const int percent =
        std::isnan(number) ? 0 : static_cast<int>(std::trunc(std::clamp(number, 0.0, 100.0)));
    runningGeneration->progress.update(
        percent, toUtf8(wxString::Format(
                     _("Generating report, please wait ...\n%i percent completed."), percent)));
    return f.value_create_string("");
}

// Every "$(NAME)" of the map replaced in one pass: replaced text is not looked at again.
wxString fillPlaceholders(const wxString& text, const std::map<wxString, wxString>& values) {
    wxString out;
    size_t from = 0;
    while (true) {
        const size_t start = text.find("$(", from);
        if (start == wxString::npos)
            break;
        const size_t end = text.find(')', start + 2);
        // An opening without a closing bracket ends the search, and the rest is copied as it
        // stands.
        if (end == wxString::npos)
            break;
        const auto value = values.find(text.substr(start + 2, end - start - 2));
        // An unknown name is kept, and only its "$(" is skipped so that a placeholder inside it is
        // still found: in "$($(TITLE))" the first name read is "$(TITLE", which is unknown, and
        // the next search starts at the inner "$(".
        if (value == values.end()) {
            out += text.substr(from, start + 2 - from);
            from = start + 2;
            continue;
        }
        // Text before a placeholder is copied, then the value, and the search goes on behind the
        // closing bracket. With TITLE as "$(ROWS)", the page shows that text literally and not the
        // rows.
        out += text.substr(from, start - from);
        out += value->second;
        from = end + 1;
    }
    out += text.substr(from);
    return out;
}

const char* const recordReportTemplate =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<title>$(TITLE)</title>\n"
    "<meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />\n"
    "<style type=\"text/css\">\n"
    "table { border-collapse: collapse; }\n"
    "td { border-style: solid; border-width: 0.5pt; border-color: #000000; padding: 0.2pt }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "$(HEADER)\n"
    "<center><h1>$(TITLE)</h1></center>\n"
    "<table align=\"center\">\n"
    "<tr><td align=\"center\"><b>$(COLUMN_NAME_LABEL)</b></td>"
    "<td align=\"center\"><b>$(VALUE_LABEL)</b></td></tr>\n"
    "$(ROWS)</table>\n"
    "</body>\n"
    "</html>\n";

// A value of the record as the user reads it: dates dd.mm.yyyy, a decimal comma, stored texts
// translated.
wxString recordValueText(const wxVariant& value, FieldType type) {
    // Null comes first because the branches below read the value as a date, a number or text.
    if (value.IsNull())
        return wxString();
    if (type == ftDate)
        return dateText(value.GetDateTime());
    if (type == ftTime)
        return timeText(value.GetDateTime());
    if (value.GetType() == "double") {
        const double number = value.GetDouble();
        // Currency gets two decimals and grouped thousands, other numbers as many decimals as
        // doubleToString() gives.
        if (type == ftCurrency)
            return fromUtf8(platform::FormatFloat("#,##0.00", number));
        return fromUtf8(platform::polishDisplayNumber(doubleToString(number, -1).utf8_string()));
    }
    if (value.GetType() == "string")
        return wxGetTranslation(value.GetString());
    return value.GetString();
}

} // namespace

namespace {

// Runs the script as runReportScript says; with write, the page goes there in blocks from the
// engine's own text (which the engine's interface gives whole), the result's text then
// nothing. Nothing, after logging why, where the run gave no page.
std::optional<zerva::host::RunResult>
runScript(const wxString& script, const wxString& dataSource,
          const std::vector<ReportConstant>& constants,
          const std::vector<ReportArrayConstant>& arrayConstants, platform::ProgressSink& progress,
          const std::filesystem::path& libraryFolder,
          const std::function<void(std::string_view)>& write) {
    // Checked before anything is set up: a nested run would replace runningGeneration and then
    // clear it, leaving the outer script's host functions without their run.
    if (runningGeneration) {
        wxLogError("%s", _("Another report is being generated."));
        return std::nullopt;
    }
    // Ended, with what was logged shown, however the run ends.
    platform::ProgressScope shown(progress, toUtf8(_("Generating report")),
                                  toUtf8(_("Generating report, please wait ...")), 100, false);
    // The order of these locals matters, as they are destroyed in reverse: the context closes
    // first, while runningGeneration is still set and the libraries are still loaded.
    zerva::host::Libraries libraries;
    // Unlike ScriptEngine::Init(), this asks for the sql, file and string extensions one by one
    // instead of all of them, and leaves out compile_file, since the script comes as text.
    switch (libraries.loadFrom(libraryFolder,
                               {Name::context_create, Name::context_free, Name::set_debug_callback,
                                Name::compile_string, Name::compile_error, Name::interprete,
                                Name::add_extension, Name::ext_sql_init, Name::ext_sql_close,
                                Name::ext_file_init, Name::ext_file_close, Name::ext_string_init,
                                Name::ext_string_close, Name::value_as_string,
                                Name::value_as_number, Name::value_create_string, Name::value_free,
                                Name::variable_get_reference, Name::value_array_item_ref})) {
    case zerva::host::LoadResult::loaded:
        break;
    case zerva::host::LoadResult::engineMissing:
        wxLogError("%s", _("Error loading zerva library."));
        return std::nullopt;
    case zerva::host::LoadResult::extensionsMissing:
        wxLogError("%s", _("Error loading zerva_extensions library."));
        return std::nullopt;
    case zerva::host::LoadResult::functionMissing:
        wxLogError("%s", _("Error loading required functions from zerva library."));
        return std::nullopt;
    }

    Generation generation{libraries.functions(), shown};
    const ScopedGeneration running(generation);
    zerva::host::Context context(libraries.functions());
    context.addHostFunction("translate", hostTranslate);
    context.addHostFunction("progress", hostProgress);
    context.openSqlExtension(dataSource.utf8_string());
    context.openFileExtension();
    context.openStringExtension();
    for (const ReportConstant& constant : constants)
        context.set(constant.name.utf8_string(), constant.value.utf8_string());
    for (const ReportArrayConstant& item : arrayConstants)
        context.set(item.array.utf8_string(), item.key.utf8_string(), item.value.utf8_string());

    if (auto error = context.compileString(script.utf8_string())) {
        wxLogError(_("Zerva engine compilation error:\n%s"), fromEngine(*error));
        return std::nullopt;
    }
    zerva::host::RunResult result = context.run(write);
    if (!result.ok()) {
        // A page cut short by an error must not pass for the report.
        wxLogError(_("Zerva engine run-time error:\n%s"), fromEngine(result.error));
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<wxString> runReportScript(const wxString& script, const wxString& dataSource,
                                        const std::vector<ReportConstant>& constants,
                                        const std::vector<ReportArrayConstant>& arrayConstants,
                                        platform::ProgressSink& progress,
                                        const std::filesystem::path& libraryFolder) {
    const std::optional<zerva::host::RunResult> result =
        runScript(script, dataSource, constants, arrayConstants, progress, libraryFolder, nullptr);
    if (!result)
        return std::nullopt;
    return fromEngine(result->text.value_or(""));
}

bool writeReportScript(const wxString& script, const wxString& dataSource,
                       const std::vector<ReportConstant>& constants,
                       const std::vector<ReportArrayConstant>& arrayConstants,
                       platform::ProgressSink& progress, const std::filesystem::path& libraryFolder,
                       const std::function<void(std::string_view)>& output) {
    // A block can end in the middle of a multi-byte character, so one repair object lives through
    // the whole run and carries its state from block to block.
    platform::Utf8RepairStream repair;
    const std::function<void(std::string_view)> write = [&](std::string_view bytes) {
        output(repair.feed(bytes));
    };
    if (!runScript(script, dataSource, constants, arrayConstants, progress, libraryFolder, write))
        return false;
    // Whatever the repair still holds comes out only after a run that succeeded; a failed one
    // returns before this.
    output(repair.finish());
    return true;
}

std::optional<wxString> sqlReportScriptFrom(const wxString& templatePath,
                                            const wxString& afterHeaderScript,
                                            const wxString& afterRowScript) {
    wxString text;
    if (!readFile(templatePath, text))
        return std::nullopt;
    // Both scripts are inserted as they are, and a "$(" inside either of them is left alone
    // because of the single pass.
    return fillPlaceholders(
        text, {{"AFTER_HEADER_SCRIPT", afterHeaderScript}, {"AFTER_ROW_SCRIPT", afterRowScript}});
}

std::optional<wxString> sqlReportScript(const wxString& afterHeaderScript,
                                        const wxString& afterRowScript) {
    return sqlReportScriptFrom(resourcePath("resources/Reports/sql_report.html.zrv"),
                               afterHeaderScript, afterRowScript);
}

std::vector<ReportConstant> sqlReportConstants(const std::vector<ReportConstant>& constants,
                                               const wxString& sql, const wxString& title) {
    // The two additions go last: runScript() sets the variables in order, so they win over a
    // caller's constant of the same name.
    std::vector<ReportConstant> all = constants;
    all.push_back({sqlReportQueryVariable, sql});
    all.push_back({sqlReportTitleVariable, title});
    return all;
}

wxString recordReportPage(const Query& query, const wxString& title,
                          const std::set<wxString>& leftOut, const wxString& header) {
    wxString rows;
    // Column numbers start at 1, hence the inclusive bound.
    for (unsigned column = 1; column <= query.columnsCount(); ++column) {
        const wxString name = query.columnNameByNumber(column);
        // leftOut is compared with the name as the query gives it, before translation, so a change
        // of language doesn't alter what is skipped.
        if (leftOut.count(name))
            continue;
        const wxString value = recordValueText(query[column], query.columnTypeByNumber(column));
        rows += "<tr><td>" + escape_string_html(wxGetTranslation(name)) +
                "</td><td align=\"right\">" + escape_string_html(value) + "</td></tr>\n";
    }
    // Title, names and values are already escaped by now, while header goes in as markup of its
    // own. TITLE fills two places, the head and the heading.
    return fillPlaceholders(fromUtf8(recordReportTemplate),
                            {{"HEADER", header},
                             {"TITLE", escape_string_html(title)},
                             {"COLUMN_NAME_LABEL", _("Column's name")},
                             {"VALUE_LABEL", _("Value")},
                             {"ROWS", rows}});
}

} // namespace tavelon::ui
