#pragma once

// Report pages made by a script of the engine "zerva" (the SQL list report among them) and the
// record report, made without the engine. No windows here: the report window calls these and
// shows what they made.

#include "platform/progress.h"
#include "ui/core/report_constants.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace tavelon::ui {

class Query;

// Runs the script with the constants and array constants set as its variables (in order: a
// later one replaces an earlier one of the same name or key), the sql extension open on the
// data source and the host functions "translate" and "progress". The page it made, or nothing
// after logging why: the libraries or a function missing, a compilation error, or an error
// while it ran (a failing statement included). One run at a time; the libraries are loaded
// from libraryFolder for the call only. While it runs, the sink shows a run of 0 to 100 that
// cannot be stopped, which the script's calls of progress(percent) move on.
std::optional<wxString> runReportScript(const wxString& script, const wxString& dataSource,
                                        const std::vector<ReportConstant>& constants,
                                        const std::vector<ReportArrayConstant>& arrayConstants,
                                        platform::ProgressSink& progress,
                                        const std::filesystem::path& libraryFolder);

// As runReportScript, the page handed to write in blocks of its UTF-8, byte for byte that of
// the page runReportScript gives, never copied whole or as wide text; false, after logging
// why, where runReportScript gives nothing (write then got nothing).
bool writeReportScript(const wxString& script, const wxString& dataSource,
                       const std::vector<ReportConstant>& constants,
                       const std::vector<ReportArrayConstant>& arrayConstants,
                       platform::ProgressSink& progress, const std::filesystem::path& libraryFolder,
                       const std::function<void(std::string_view)>& write);

// The variables through which the SQL list report gets its statement and title: never pasted
// into the template's code.
inline constexpr const char* sqlReportQueryVariable = "SQL_QUERY";
inline constexpr const char* sqlReportTitleVariable = "TITLE";

// The SQL list report template (resources/Reports/sql_report.html.zrv) with the after-header
// and after-row scripts in their places: template code of the program's own. Nothing, with the
// error logged, when the template cannot be read.
std::optional<wxString> sqlReportScript(const wxString& afterHeaderScript,
                                        const wxString& afterRowScript);
std::optional<wxString> sqlReportScriptFrom(const wxString& templatePath,
                                            const wxString& afterHeaderScript,
                                            const wxString& afterRowScript);

// The caller's constants followed by the statement and the title.
std::vector<ReportConstant> sqlReportConstants(const std::vector<ReportConstant>& constants,
                                               const wxString& sql, const wxString& title);

// The two-column page (column name, value) of the query's current row: the header as given,
// the title, names and values escaped, dates dd.mm.yyyy, the columns named in leftOut skipped.
wxString recordReportPage(const Query& query, const wxString& title,
                          const std::set<wxString>& leftOut, const wxString& header);

} // namespace tavelon::ui
