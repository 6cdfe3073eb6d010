#include "Kestrel/KestrelSqlGui/iviewpanel.h"

#include <algorithm>

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelSqlGui/ASSelectItemDialog.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "Kestrel/KestrelSqlGui/viewpanellayout.h"
#include "platform/wx/picture_key.h"

namespace tavelon::kestrel {

namespace {

IViewManager& manager() {
    IViewManager* found = ViewManager.target();
    KESTREL_ASSERT(found != nullptr);
    return *found;
}

} // namespace

IViewPanel::IViewPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(250, 21)) {
    label_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Widok:"));
    wxFont bold = label_->GetFont();
    bold.MakeBold();
    label_->SetFont(bold);
    // The toolkit measures the bold caption only once it is shown; its text's extent in the
    // bold font is known now (plus what the toolkit rounds up).
    const wxSize text = label_->GetTextExtent(label_->GetLabel());
    label_->SetSize(std::max(text.x + 2, label_->GetBestSize().x),
                    std::max(text.y, label_->GetBestSize().y));
    combo_ = new IViewCombo(this);
    save_ = new wxBitmapButton(this, wxID_ANY, loadImage("kestrel/export_16.bmp"),
                               wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    save_->SetToolTip(wxString::FromUTF8("Zapisz bieżący widok (Ctrl+S)"));
    save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { saveButtonClick(); });
    // A picture has no letter to underline: the button's key is Ctrl+S, wherever the keyboard is
    // in the strip's window.
    keysWindow_ = wxGetTopLevelParent(parent);
    if (keysWindow_ != nullptr)
        keysWindow_->Bind(wxEVT_CHAR_HOOK, &IViewPanel::onWindowKey, this);
    delete_ = new wxBitmapButton(this, wxID_ANY, loadImage("kestrel/trash_16.bmp"),
                                 wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    platform::givePictureKey(*delete_, wxString::FromUTF8("Usuń wybrany widok"),
                             {'D', wxMOD_CONTROL});
    delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { delButtonClick(); });
    // As high as the tallest child wants and wide enough for the label, a usable list and the
    // two square buttons: the toolkit's list is taller than the strip the layout was drawn for.
    const int height = std::max({viewPanelDrawnHeight, label_->GetSize().y, combo_->GetBestSize().y,
                                 save_->GetBestSize().y, delete_->GetBestSize().y});
    const int width = std::max(250, label_->GetSize().x + 6 +
                                        std::max(150, combo_->GetBestSize().x) + 2 * height + 3);
    SetSize(width, height);
    SetMinSize(GetSize());
    functions_ = vfSaving | vfDeleting;
    if (IAccessManager* access = IAccessManager::global()) {
        access->registerGroup("System", "Funkcje administracyjne");
        access->registerObject("Funkcje administracyjne", "Zapis widoków", nullptr, "");
        access->registerObject("Funkcje administracyjne", "Usuwanie widoków", nullptr, "");
        access->accessChanged.connect(this, &IViewPanel::applyAccess);
        accessConnected_ = true;
    }
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        AlignControls();
        event.Skip();
    });
    AlignControls();
}

IViewPanel::~IViewPanel() {
    KESTREL_LOG("IViewPanel::~IViewPanel()");
    if (keysWindow_ != nullptr)
        keysWindow_->Unbind(wxEVT_CHAR_HOOK, &IViewPanel::onWindowKey, this);
    if (accessConnected_)
        if (IAccessManager* access = IAccessManager::global())
            access->accessChanged.disconnect(this, &IViewPanel::applyAccess);
}

void IViewPanel::AlignControls() {
    const wxSize size = GetClientSize();
    const wxSize labelSize = label_->GetSize();
    const TViewPanelLayout at =
        viewPanelLayout(size.x, size.y, label_->GetPosition().x, labelSize.x, labelSize.y);
    // The window keeps its asked size while the window manager takes it on (DialogBase);
    // a strip given less than its parts need by its parent keeps them as they are.
    if (!at.fits)
        return;
    delete_->SetSize(at.remove.left, at.remove.top, at.remove.width, at.remove.height);
    save_->SetSize(at.save.left, at.save.top, at.save.width, at.save.height);
    combo_->SetSize(at.combo.left, at.combo.top, at.combo.width, at.combo.height);
    label_->Move(at.label.left, at.label.top);
}

void IViewPanel::onWindowKey(wxKeyEvent& event) {
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'S' && save_->IsEnabled() &&
        IsShownOnScreen()) {
        saveButtonClick();
        return;
    }
    event.Skip();
}

void IViewPanel::SetFunctions(IViewPanelFuncs functions) {
    functions_ = functions;
    save_->Enable((functions & vfSaving) != 0);
    delete_->Enable((functions & vfDeleting) != 0);
}

void IViewPanel::applyAccess() {
    IViewPanelFuncs functions = functions_;
    functions =
        IAccessManager::allowed("Zapis widoków") ? functions | vfSaving : functions & ~vfSaving;
    functions = IAccessManager::allowed("Usuwanie widoków") ? functions | vfDeleting
                                                            : functions & ~vfDeleting;
    SetFunctions(functions);
}

void IViewPanel::saveButtonClick() {
    IViewManager& views = manager();
    const std::string table = combo_->tableName();
    TASSelectItemDialog dialog(nullptr);
    // Over the window of this strip, whichever window the toolkit last saw the keyboard in.
    dialog.setParentWindow(this);
    dialog.SetCaption("Zapisz Widok Jako");
    dialog.SetPrompt("Nazwa widoku:");
    const std::unique_ptr<TStringList> visible = views.views(table);
    dialog.SetItems(*visible);
    dialog.SetNotExisting(true);
    dialog.setMaxLength(30);
    if (!dialog.Execute())
        return;
    const std::string name = dialog.Selected();
    // The program's own views and views kept from this user are not the user's to replace.
    if (!name.empty() && name[0] == '#') {
        showInfoBox("Nazwa widoku nie może zaczynać się od znaku \"#\".");
        return;
    }
    if (visible->IndexOf(name) < 0 && views.viewExists(table, name)) {
        showInfoBox("Widok o nazwie \"" + name + "\" już istnieje.");
        return;
    }
    views.saveView(table, name);
}

void IViewPanel::delButtonClick() {
    IViewManager& views = manager();
    const std::string table = combo_->tableName();
    const std::string current = views.currentView(table);
    if (askYesNo("Widok \"" + current + "\" zostanie usunięty. Czy jesteś pewny?"))
        views.removeCurrentView(table);
}

} // namespace tavelon::kestrel
