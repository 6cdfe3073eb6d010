#include "ui/stocktaking/file_device_dialog.h"

#include "platform/last_folders.h"
#include "ui/core/wx_utf8.h"
#include "ui/windows/replace_question.h"

#include <wx/filedlg.h>

namespace tavelon::ui {

namespace {

// Opens where the last exchange file was, else in the home folder, never in the folder the
// program was started from.
wxString chosenFile(wxWindow* parent, const wxString& title, long style) {
    const platform::FileKind kind = platform::FileKind::Stocktaking;
    const wxString name =
        (style & wxFD_SAVE) ? fromUtf8(platform::suggestedFileName(kind) + ".txt") : wxString();
    wxFileDialog dialog(parent, title, fromUtf8(platform::chooserFolder(kind).string()), name,
                        wxFileSelectorDefaultWildcardStr, style);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    platform::rememberFolderOf(kind, toUtf8(dialog.GetPath()));
    return dialog.GetPath();
}

} // namespace

wxString FileChooserDialog::fileToSave(const wxString& title) {
    // The device asks before replacing a file, through replaceExisting.
    return chosenFile(parent_, title, wxFD_SAVE);
}

wxString FileChooserDialog::fileToOpen(const wxString& title) {
    return chosenFile(parent_, title, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

bool FileChooserDialog::replaceExisting(const wxString& path) {
    return askReplaceFile(fromUtf8("Zapisz dane do pliku"), path);
}

std::unique_ptr<MobileDevice> makeFileDevice(wxWindow* parent) {
    return std::make_unique<FileDevice>(std::make_unique<FileChooserDialog>(parent));
}

} // namespace tavelon::ui
