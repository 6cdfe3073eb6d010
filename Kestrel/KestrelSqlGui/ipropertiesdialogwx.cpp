#include "ipropertiesdialogwx.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "platform/prompter.h"
#include "platform/wx/item_title_window.h"
#include "platform/wx/owner_window.h"

namespace tavelon::kestrel {

namespace {

bool cancelled(int result) {
    return result == mrCancel || result == wxID_CANCEL;
}

} // namespace

IPropertiesDialogWx::IPropertiesDialogWx(TComponent* owner)
    : IPropertiesDialog(owner) {}

IPropertiesDialogWx::~IPropertiesDialogWx() = default;

bool IPropertiesDialogWx::Execute() {
    TPropertiesDialogForm form(platform::dialogOwnerWindow());
    // However Execute is left: no form, no panels, not executing.
    struct Running {
        IPropertiesDialogWx& dialog;
        ~Running() {
            dialog.setExecuting(false);
            dialog.panels_.clear();
            dialog.form_ = nullptr;
        }
    } running{*this};
    form_ = &form;
    CreateUserButtons(form);
    // Like the bar's buttons everywhere in the program, they leave the focus where it is: a
    // field is not left, and so not checked, only because OK was clicked.
    for (TASToolbarButton* button : form.ButtonBar().Buttons())
        button->Face().SetCanFocus(false);
    form.SetTitle(wxString::FromUTF8(Caption));
    form.showRows(propertyRows(Units().Count()));
    for (int i = 0; i < Units().Count(); ++i) {
        IPropertiesDialogUnit* unit = Units().Items(i);
        panels_[unit] = createPropertiesPanel(&form.panelArea(), *unit);
    }
    form.fitPanels();
    // Fitted to the form's width once its fields have widened it.
    if (!ItemNumber.empty() || !ItemName.empty())
        platform::showItemTitle(form, Caption, ItemNumber, ItemName);
    setExecuting(true);
    KESTREL_EMIT(dialogCreated);

    // What the fields show once the dialog's handlers have filled them: Escape or Cancel asks
    // only when the user changed something since.
    const std::vector<std::string> opened = shownTexts();
    bool taken = false;
    form.setCloseChecks(
        [this, &form, &taken] {
            taken = acceptValues(form);
            return taken;
        },
        [this, &opened] { return mayDiscard(opened); });
    for (;;) {
        if (cancelled(form.ShowModal()))
            return false;
        // Ended by code rather than by the user's OK: the values are taken here, and a
        // refusal shows the form again.
        if (taken || acceptValues(form))
            return true;
    }
}

std::vector<std::string> IPropertiesDialogWx::shownTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < Units().Count(); ++i)
        if (const IPropertiesDialogPanel* p = panel(Units().Items(i)))
            texts.push_back(p->shownText());
    return texts;
}

bool IPropertiesDialogWx::acceptValues(TPropertiesDialogForm& form) {
    TPropertyRefusal refusal =
        collectPropertyValues(Units(), [this](int index) -> const IPropertyField* {
            return panel(Units().Items(index));
        });
    if (!refusal.refused() && checkValues)
        refusal = checkValues();
    if (!refusal.refused())
        return true;
    // Over the form, which stays as the user left it; then back to the field at fault.
    if (!refusal.message.empty())
        showInfoBox(refusal.message);
    if (IPropertiesDialogUnit* unit = findByAlias(Units(), refusal.unit))
        if (IPropertiesDialogPanel* p = panel(unit))
            form.focusField(*p);
    return false;
}

bool IPropertiesDialogWx::mayDiscard(const std::vector<std::string>& opened) const {
    if (shownTexts() == opened)
        return true;
    return platform::Prompter::current().question(platform::MessageKind::Question, "Tavelon",
                                                  discardQuestion(Caption),
                                                  platform::ButtonYes | platform::ButtonNo,
                                                  platform::Answer::Yes) == platform::Answer::No;
}

IPropertiesDialogPanel* IPropertiesDialogWx::panel(const IPropertiesDialogUnit* unit) const {
    const auto found = panels_.find(unit);
    return found == panels_.end() ? nullptr : found->second;
}

IPropertiesDialogPanel* IPropertiesDialogWx::panelNamed(const std::string& name) {
    IPropertiesDialogUnit* unit = findByAlias(Units(), name);
    if (!unit) {
        // A caller's slip: nothing to act on, but no reason to end the program.
        KESTREL_LOG("Properties dialog has no unit " + name);
        return nullptr;
    }
    IPropertiesDialogPanel* p = panel(unit);
    if (!p)
        assertionFailed(__FILE__, __LINE__, "u->panel()!=NULL");
    return p;
}

std::string IPropertiesDialogWx::getValue(const std::string& name) {
    IPropertiesDialogPanel* p = panelNamed(name);
    return p ? p->valueAsString() : std::string();
}

void IPropertiesDialogWx::setValue(const std::string& name, const std::string& text) {
    if (IPropertiesDialogPanel* p = panelNamed(name))
        p->setValue(text);
}

void IPropertiesDialogWx::setItems(const std::string& name, const TStringList& items) {
    IPropertiesDialogUnit* unit = findByAlias(Units(), name);
    if (!unit) {
        KESTREL_LOG("Properties dialog has no unit " + name);
        return;
    }
    if (!panel(unit))
        assertionFailed(__FILE__, __LINE__, "u->panel() != NULL");
    auto* list = dynamic_cast<IPropertiesDialogListPanel*>(panel(unit));
    if (!list)
        assertionFailed(__FILE__, __LINE__, "p != NULL");
    list->fill(items);
    list->editor().SetItemIndex(-1);
}

bool IPropertiesDialogWx::isEnabled(const std::string& name) {
    IPropertiesDialogPanel* p = panelNamed(name);
    return p && p->captionLabel().IsThisEnabled();
}

void IPropertiesDialogWx::setEnabled(const std::string& name, bool enabled) {
    IPropertiesDialogPanel* p = panelNamed(name);
    if (!p)
        return;
    p->captionLabel().Enable(enabled);
    p->control()->Enable(enabled);
    if (p->chooseButton())
        p->chooseButton()->Enable(enabled);
    p->setColour(enabledColour(enabled, p->unit().required));
}

void IPropertiesDialogWx::setRequired(const std::string& name, bool required) {
    IPropertiesDialogPanel* p = panelNamed(name);
    if (!p)
        return;
    p->unit().required = required;
    p->setColour(requiredColour(required));
}

std::unique_ptr<IPropertiesDialog> IPropertiesDialogWxFactory::create() {
    return std::make_unique<IPropertiesDialogWx>(nullptr);
}

} // namespace tavelon::kestrel
