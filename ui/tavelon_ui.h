#pragma once

// The plain C functions that libtavelon_ui.so exports; every other symbol of the library is
// hidden. The program binds the first 31 by name, in this order; gus_dialog and
// deprec_args_test are exported for other callers.
//
// Texts are zero-terminated UTF-8; a null text pointer reads as the empty text. Booleans come
// back as 1 or 0. Every function runs on the host's user-interface thread. A function that
// shows a dialog disables the host's foreground window while the dialog runs, shows what was
// logged before it returns, and enables and focuses the host's window again. Unless init_wx
// has answered 1 (and close_wx has not run since), a function that shows a window (or takes
// the host's) does nothing: it logs that it was skipped and gives its "cancelled" answer.

#include <cstdint>

#define TAVELON_UI_EXPORT __attribute__((visibility("default")))

class wxBitmap;

extern "C" {

// Host functions that the library calls back.
typedef void (*tavelon_refresh_function)(void);
typedef void (*tavelon_differences_function)(const char* stocktakingName);

// One named value of a scripted report; a list ends at the first entry whose name is null.
struct tavelon_report_constant {
    const char* name;
    const char* value;
};

// One item of a report's array constant; a list ends at the first entry whose array is null.
struct tavelon_report_array_constant {
    const char* array;
    const char* key;
    const char* value;
};

// 1 when the library is ready: the toolkit runs (the host's, or one the library started), the
// connection to the data source TAVELON is open and the database suits this version. 0 after
// the reason has been shown; close_wx is still to be called.
TAVELON_UI_EXPORT int init_wx(void);
// Closes the library's connection and stops the toolkit when the library started it.
TAVELON_UI_EXPORT void close_wx(void);
// Asks the update page ("/Other/UpdatePage" of the settings) for the recommended version and
// warns when this one differs; returns when the check is over, at most the HTTP time-out later.
TAVELON_UI_EXPORT void check_updates(void);
TAVELON_UI_EXPORT void show_about_dialog(void);
// 0 to 3: the chosen way of adding an item; -1: cancelled.
TAVELON_UI_EXPORT int show_add_item_dialog(void);
// 0 to 14: the chosen operation on an item; -1: cancelled.
TAVELON_UI_EXPORT int show_edit_item_dialog(void);

// One month of depreciation of one asset by one method (codes 0 to 6: the positions of the
// method names in tavelon::schema::methodNames). Returns 0 with the outputs written, or an
// error code 1 to 6 with nothing written. fullMonth and fullYear are written only in the month
// in which the asset becomes fully depreciated.
TAVELON_UI_EXPORT int depreciation(unsigned int method, std::uint16_t regMonth,
                                   std::uint16_t regYear, std::uint16_t calcMonth,
                                   std::uint16_t calcYear, std::uint16_t* lastMonth,
                                   std::uint16_t* lastYear, std::uint16_t* fullMonth,
                                   std::uint16_t* fullYear, double value, double* accumulated,
                                   double degrBase, double costLimit, double* cost, double* depr,
                                   double rate, double coefficient, double amount);

TAVELON_UI_EXPORT void create_user_manager(void);
// The host's foreground window becomes the parent of the login and user dialogs.
TAVELON_UI_EXPORT void set_user_manager_parent(void);
TAVELON_UI_EXPORT void delete_user_manager(void);
// 1 when a user logged in. Both buffers are filled in every case (the user name is empty after
// a failed login), each with at most loginBufferSize (1024) bytes, zero included.
TAVELON_UI_EXPORT int login_dialog(char* userName, char* password);
TAVELON_UI_EXPORT void user_manager_dialog(void);
TAVELON_UI_EXPORT void access_manager_dialog(void);
// The bitmap (null for the picture the name implies) is copied, neither kept nor freed. A name
// registered already keeps its registration.
TAVELON_UI_EXPORT void register_access_manager_object(const char* group, const char* name,
                                                      const wxBitmap* bitmap,
                                                      const char* description);
TAVELON_UI_EXPORT void unregister_access_manager_object(const char* name);
// 1 when the logged-in user may use the object; 0 when nobody is logged in.
TAVELON_UI_EXPORT int check_object_access(const char* name);
TAVELON_UI_EXPORT void communication_dialog(const char* collectorType,
                                            const char* transmissionSettings, const char* itemsSql,
                                            int leadingZeros, const char* stocktakingName,
                                            tavelon_refresh_function refresh,
                                            tavelon_differences_function showDifferences);
// 1 when the settings were saved with OK.
TAVELON_UI_EXPORT int settings_dialog(tavelon_refresh_function refresh);
TAVELON_UI_EXPORT void export_import_dialog(const char* viewSql, const char* tableName);
TAVELON_UI_EXPORT void report_dialog_html(const char* page, int showSysPrintDialog);
// The same window showing the UTF-8 page in the file; the caller removes the file afterwards.
TAVELON_UI_EXPORT void report_dialog_html_file(const char* path, int showSysPrintDialog);
TAVELON_UI_EXPORT void print_documents(const char* rowsSql, int reportWhenEmpty);
TAVELON_UI_EXPORT void document_dialog(const char* documentSql, const char* viewSql);
TAVELON_UI_EXPORT void report_dialog_sql(const char* sql, const char* dataSource, const char* title,
                                         const tavelon_report_constant* constants,
                                         const tavelon_report_array_constant* arrayConstants,
                                         const char* afterHeaderScript, const char* afterRowScript,
                                         int showSysPrintDialog);
// Writes the text converted to the local code (UTF-8, with "?" for every byte that is not part
// of a valid character) into out. The result is never longer than the text: out must hold
// strlen(text) + 1 bytes, and no more than that is written.
TAVELON_UI_EXPORT void convert_utf8_to_local(char* out, const char* text);
TAVELON_UI_EXPORT void label_dialog(const char* viewSql, int itemId);

// The progress dialog: shown by create_progress_dialog, which returns at once; the host works
// and calls update_progress_dialog until it answers 0 (the user aborted) or the work is done,
// then delete_progress_dialog. One at a time.
TAVELON_UI_EXPORT void create_progress_dialog(const char* title, const char* message, int maximum);
TAVELON_UI_EXPORT void set_progress_dialog_size(int width, int height);
// 1 go on, 0 aborted (and 0 on every later call). An empty message keeps the shown one.
TAVELON_UI_EXPORT int update_progress_dialog(int value, const char* message);
TAVELON_UI_EXPORT void delete_progress_dialog(void);

// The stocktaking report (the items found, only those of the committee as the data source when
// one is named) and the differences report of the stocktaking. filter is an SQL condition on the
// asset table's columns without WHERE, "" for none.
TAVELON_UI_EXPORT void inventory_report_dialog(const char* stocktakingName, const char* filter,
                                               const char* committeeName, int showSysPrintDialog);
TAVELON_UI_EXPORT void differences_report_dialog(const char* stocktakingName, const char* filter,
                                                 int showSysPrintDialog);

// 1 with the chosen rate and classification symbol written (the symbol with at most
// gusSymbolSize (4) bytes, zero included); 0 with both left as they were.
TAVELON_UI_EXPORT int gus_dialog(double* rate, char* symbol);

// Checks the depreciation settings of one asset, given as lines separated by "\n" (category,
// classification symbol, method, rate, -, degressive base, coefficient, cost limit), and
// writes an empty text or one message into the buffer. A null text reads as empty.
// The buffer must hold deprecArgsMessageSize (64) bytes: the longest message in UTF-8 with
// its terminating zero.
TAVELON_UI_EXPORT void deprec_args_test(char* message, const char* args);
}

inline constexpr int deprecArgsMessageSize = 64;
inline constexpr int loginBufferSize = 1024;
inline constexpr int gusSymbolSize = 4;
