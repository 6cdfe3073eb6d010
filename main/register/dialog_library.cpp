#include "dialog_library.h"

#include "platform/prompter.h"

#include <utility>

namespace tavelon::assets {

DialogLibraryFunctions DialogLibrary;

namespace {

// The plain message box of the start: no question, the program's name as caption.
void showMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

void clearEntries(DialogLibraryFunctions& table) {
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
        void* address = lookup ? lookup(library, name) : library.findSymbol(name);
        if (!address) {
            missing = name;
            return false;
        }
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
        return true;
    });
    if (!complete) {
        // The library goes with `library` as this returns; the table stays empty.
        showMessage("problem ze znalezieniem wymaganej funkcji \"" + missing + "\" w " + file);
        return false;
    }

    bound.library = std::move(library);
    table = std::move(bound);
    return table.init_wx() != 0;
}

void unbindDialogLibrary(DialogLibraryFunctions& table) {
    if (!table.library.loaded())
        return;
    if (table.close_wx)
        table.close_wx();
    clearEntries(table);
    table.library.unload();
}

ScopedProgressDialog::ScopedProgressDialog(const DialogLibraryFunctions& library,
                                           const std::string& title, int maximum)
    : library_(library) {
    if (library_.create_progress_dialog)
        library_.create_progress_dialog(title.c_str(), "", maximum);
    if (library_.set_progress_dialog_size)
        library_.set_progress_dialog_size(320, 150);
}

ScopedProgressDialog::~ScopedProgressDialog() {
    if (library_.delete_progress_dialog)
        library_.delete_progress_dialog();
}

bool ScopedProgressDialog::update(int position, const std::string& text) const {
    return !library_.update_progress_dialog ||
           library_.update_progress_dialog(position, text.c_str()) != 0;
}

} // namespace tavelon::assets
