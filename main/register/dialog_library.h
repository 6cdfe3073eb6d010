#pragma once

// The program reaches the dialog library only through this table of its exported functions,
// bound by name at start. The pointer types are taken from the library's own declarations, so a
// changed signature stops the build; the program never links the library itself.

#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "ui/tavelon_ui.h"

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

namespace tavelon::assets {

// The library's file, loaded from the program folder only.
inline constexpr const char* dialogLibraryFile = "libtavelon_ui.so";

struct DialogLibraryFunctions {
    platform::DynamicLibrary library;

    decltype(&::init_wx) init_wx = nullptr;
    decltype(&::close_wx) close_wx = nullptr;
    decltype(&::check_updates) check_updates = nullptr;
    decltype(&::show_about_dialog) show_about_dialog = nullptr;
    decltype(&::show_add_item_dialog) show_add_item_dialog = nullptr;
    decltype(&::show_edit_item_dialog) show_edit_item_dialog = nullptr;
    decltype(&::depreciation) depreciation = nullptr;
    decltype(&::create_user_manager) create_user_manager = nullptr;
    decltype(&::set_user_manager_parent) set_user_manager_parent = nullptr;
    decltype(&::delete_user_manager) delete_user_manager = nullptr;
    decltype(&::login_dialog) login_dialog = nullptr;
    decltype(&::user_manager_dialog) user_manager_dialog = nullptr;
    decltype(&::access_manager_dialog) access_manager_dialog = nullptr;
    decltype(&::register_access_manager_object) register_access_manager_object = nullptr;
    decltype(&::unregister_access_manager_object) unregister_access_manager_object = nullptr;
    decltype(&::check_object_access) check_object_access = nullptr;
    decltype(&::communication_dialog) communication_dialog = nullptr;
    decltype(&::settings_dialog) settings_dialog = nullptr;
    decltype(&::export_import_dialog) export_import_dialog = nullptr;
    decltype(&::report_dialog_html) report_dialog_html = nullptr;
    decltype(&::report_dialog_html_file) report_dialog_html_file = nullptr;
    decltype(&::print_documents) print_documents = nullptr;
    decltype(&::document_dialog) document_dialog = nullptr;
    decltype(&::report_dialog_sql) report_dialog_sql = nullptr;
    decltype(&::convert_utf8_to_local) convert_utf8_to_local = nullptr;
    decltype(&::label_dialog) label_dialog = nullptr;
    decltype(&::create_progress_dialog) create_progress_dialog = nullptr;
    decltype(&::set_progress_dialog_size) set_progress_dialog_size = nullptr;
    decltype(&::update_progress_dialog) update_progress_dialog = nullptr;
    decltype(&::delete_progress_dialog) delete_progress_dialog = nullptr;
    decltype(&::inventory_report_dialog) inventory_report_dialog = nullptr;
    decltype(&::differences_report_dialog) differences_report_dialog = nullptr;
};

inline constexpr int dialogFunctionCount = 32;

// Calls visit(name, entry) for each entry of the table in binding order and stops at the first
// call that answers false; answers whether every call answered true.
template <typename Table, typename Visit>
requires std::is_same_v<std::remove_const_t<Table>, DialogLibraryFunctions>
bool forEachDialogFunction(Table& t, Visit&& visit) {
    return visit("init_wx", t.init_wx) && visit("close_wx", t.close_wx) &&
           visit("check_updates", t.check_updates) &&
           visit("show_about_dialog", t.show_about_dialog) &&
           visit("show_add_item_dialog", t.show_add_item_dialog) &&
           visit("show_edit_item_dialog", t.show_edit_item_dialog) &&
           visit("depreciation", t.depreciation) &&
           visit("create_user_manager", t.create_user_manager) &&
           visit("set_user_manager_parent", t.set_user_manager_parent) &&
           visit("delete_user_manager", t.delete_user_manager) &&
           visit("login_dialog", t.login_dialog) &&
           visit("user_manager_dialog", t.user_manager_dialog) &&
           visit("access_manager_dialog", t.access_manager_dialog) &&
           visit("register_access_manager_object", t.register_access_manager_object) &&
           visit("unregister_access_manager_object", t.unregister_access_manager_object) &&
           visit("check_object_access", t.check_object_access) &&
           visit("communication_dialog", t.communication_dialog) &&
           visit("settings_dialog", t.settings_dialog) &&
           visit("export_import_dialog", t.export_import_dialog) &&
           visit("report_dialog_html", t.report_dialog_html) &&
           visit("report_dialog_html_file", t.report_dialog_html_file) &&
           visit("print_documents", t.print_documents) &&
           visit("document_dialog", t.document_dialog) &&
           visit("report_dialog_sql", t.report_dialog_sql) &&
           visit("convert_utf8_to_local", t.convert_utf8_to_local) &&
           visit("label_dialog", t.label_dialog) &&
           visit("create_progress_dialog", t.create_progress_dialog) &&
           visit("set_progress_dialog_size", t.set_progress_dialog_size) &&
           visit("update_progress_dialog", t.update_progress_dialog) &&
           visit("delete_progress_dialog", t.delete_progress_dialog) &&
           visit("inventory_report_dialog", t.inventory_report_dialog) &&
           visit("differences_report_dialog", t.differences_report_dialog);
}

// The program's one table: all null until bindDialogLibrary fills it.
extern DialogLibraryFunctions DialogLibrary;

// How a name is looked up in the loaded library: null when the library lacks it. The default
// asks the loader; a caller may watch the lookups through its own.
using DialogFunctionLookup =
    std::function<void*(const platform::DynamicLibrary& library, const std::string& name)>;

// Loads libtavelon_ui.so from the folder, looks the 32 functions up in binding order and starts
// the library with init_wx. A missing file or name is reported through the prompter, the
// library unloaded and the table left empty; init_wx answering 0 gives false with no message
// (the library has reported it) and leaves the library loaded for unbindDialogLibrary.
bool bindDialogLibrary(DialogLibraryFunctions& table,
                       const std::filesystem::path& folder = platform::programFolder(),
                       const DialogFunctionLookup& lookup = {});

// Stops the library (close_wx) and unloads it; the table is empty afterwards. Also right after
// init_wx answered 0, since the library still has its start to undo; an empty table is left
// alone.
void unbindDialogLibrary(DialogLibraryFunctions& table);

// The library's progress dialog as the program's progress sink, reached through the table: the
// program's runs show the library's one progress window. A table without the progress functions
// shows nothing and never aborts; the dialog can always be aborted.
class LibraryProgress : public platform::ProgressSink {
public:
    explicit LibraryProgress(const DialogLibraryFunctions& library)
        : library_(library) {}

    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override;
    bool update(long value, const std::string& message) override;
    // The last value again without a message: the library only takes the clicks waiting.
    bool poll() override;
    void resize(int width, int height) override;
    void end() override;

private:
    const DialogLibraryFunctions& library_;
    int shown_ = 0;
};

// A run of the library's progress dialog for the life of the object, 320 × 150: deleted exactly
// once, on every way out of the work it follows.
class ScopedProgressDialog {
public:
    ScopedProgressDialog(const DialogLibraryFunctions& library, const std::string& title,
                         int maximum);

    // False when the user aborted, on this and every later call. Called as often as the work
    // likes: the window is shown anew at the pace of every progress window.
    bool update(int position, const std::string& text) { return run_.update(position, text); }
    // The text made from the position by countWith, only for the updates shown.
    bool update(int position) { return run_.update(position); }
    // Shown at once, out of the pace: a new stage of the work.
    bool updateNow(int position) { return run_.updateNow(position); }
    void countWith(std::function<std::string(long)> text) { run_.countWith(std::move(text)); }

private:
    LibraryProgress sink_;
    platform::ProgressScope run_;
};

} // namespace tavelon::assets
