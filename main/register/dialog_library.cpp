/*
 * Binds the dialog library into a function table, unbinds it again, and shows the program's
 * progress through it. Binding fills a local table first and hands it over only when complete, so
 * callers see either all entries or none. The progress class tests each entry before calling it,
 * which lets it work on an unbound table. It keeps a reference to the table, which must therefore
 * outlive it.
 */
#include "dialog_library.h"

#include "platform/prompter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tavelon::assets {

DialogLibraryFunctions DialogLibrary;

namespace {

// The plain message box of the start: no question, the program's name as caption.
void showMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

void clearEntries(DialogLibraryFunctions& table) {
    // True keeps the walk going; false would stop it at the first entry and leave the rest
    // pointing into the library.
    forEachDialogFunction(table, [](const char*, auto& entry) {
        entry = nullptr;
        return true;
    });
}

} // namespace

bool bindDialogLibrary(DialogLibraryFunctions& table, const std::filesystem::path& folder,
                       const DialogFunctionLookup& lookup) {
    const std::string file = dialogLibraryFile;
    platform::DynamicLibrary library;
    try {
        library.load(folder / file);
    } catch (const platform::DynamicLibraryError&) {
        showMessage("problem z zaladowaniem " + file);
        return false;
    }

    DialogLibraryFunctions bound;
    std::string missing;
    const bool complete = forEachDialogFunction(bound, [&](const char* name, auto& entry) {
        // An empty lookup means the loader is asked directly.
        void* address = lookup ? lookup(library, name) : library.findSymbol(name);
        if (!address) {
            missing = name;
            return false;
        }
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
        return true;
    });
    // The walk stopped at the first name not found, so missing holds that one name even if more
    // are lacking.
    if (!complete) {
        // The library goes with `library` as this returns; the table stays empty.
        showMessage("problem ze znalezieniem wymaganej funkcji \"" + missing + "\" w " + file);
        return false;
    }

    // The library moves along with the pointers, because they are valid only while it stays
    // loaded.
    bound.library = std::move(library);
    table = std::move(bound);
    return table.init_wx() != 0;
}

void unbindDialogLibrary(DialogLibraryFunctions& table) {
    if (!table.library.loaded())
        return;
    // Order matters: close_wx is code inside the library and has to run before the unload, and the
    // entries are cleared so that none outlives it.
    if (table.close_wx)
        table.close_wx();
    clearEntries(table);
    table.library.unload();
}

void LibraryProgress::begin(const std::string& title, const std::string& message, long maximum,
                            bool) {
    // The library counts in int, so the maximum is cut to that range: -5 becomes 0, and
    // 3000000000, where long can hold it, becomes 2147483647.
    if (library_.create_progress_dialog)
        library_.create_progress_dialog(
            title.c_str(), message.c_str(),
            static_cast<int>(std::clamp(maximum, 0L, long{std::numeric_limits<int>::max()})));
}

bool LibraryProgress::update(long value, const std::string& message) {
    // Kept for poll, which has to repeat the position without moving the bar.
    shown_ = static_cast<int>(std::min(value, long{std::numeric_limits<int>::max()}));
    return !library_.update_progress_dialog ||
           library_.update_progress_dialog(shown_, message.c_str()) != 0;
}

bool LibraryProgress::poll() {
    return !library_.update_progress_dialog || library_.update_progress_dialog(shown_, "") != 0;
}

void LibraryProgress::resize(int width, int height) {
    if (library_.set_progress_dialog_size)
        library_.set_progress_dialog_size(width, height);
}

void LibraryProgress::end() {
    if (library_.delete_progress_dialog)
        library_.delete_progress_dialog();
}

// sink_ is declared before run_ and so is built first and destroyed last; run_ can still reach it
// while it ends.
ScopedProgressDialog::ScopedProgressDialog(const DialogLibraryFunctions& library,
                                           const std::string& title, int maximum)
    : sink_(library)
    , run_(sink_, title, std::string(), maximum, true) {
    run_.resize(320, 150);
}

} // namespace tavelon::assets
