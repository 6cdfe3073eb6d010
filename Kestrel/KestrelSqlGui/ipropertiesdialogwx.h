#pragma once

// The properties dialog on the screen: each Execute builds a TPropertiesDialogForm with one
// panel per unit and frees it before it returns. The program installs its factory, so that the
// table updater's dialogs are these.

#include "Kestrel/KestrelBase/ipropertiesdialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::kestrel {

class IPropertiesDialogPanel;
class TPropertiesDialogForm;

class IPropertiesDialogWx : public IPropertiesDialog {
public:
    explicit IPropertiesDialogWx(TComponent* owner);
    ~IPropertiesDialogWx() override;

    bool Execute() override;
    std::string getValue(const std::string& name) override;
    void setValue(const std::string& name, const std::string& text) override;
    void setItems(const std::string& name, const TStringList& items) override;
    bool isEnabled(const std::string& name) override;
    void setEnabled(const std::string& name, bool enabled) override;
    void setRequired(const std::string& name, bool required) override;

    // While Execute runs: the form, and the panel of a unit (null for a unit without one).
    TPropertiesDialogForm* form() const { return form_; }
    IPropertiesDialogPanel* panel(const IPropertiesDialogUnit* unit) const;

private:
    // What every field shows, in the units' order.
    std::vector<std::string> shownTexts() const;
    // At OK: the fields' values into the units and the caller's check; a refusal is told over
    // the form and the focus goes to its field. False keeps the form open.
    bool acceptValues(TPropertiesDialogForm& form);
    // At Cancel: true when nothing was changed or the user agrees to lose the changes.
    bool mayDiscard(const std::vector<std::string>& opened) const;
    // The panel of the unit of that name; null, logged, when no unit has the name.
    IPropertiesDialogPanel* panelNamed(const std::string& name);

    TPropertiesDialogForm* form_ = nullptr;
    std::map<const IPropertiesDialogUnit*, IPropertiesDialogPanel*> panels_;
};

// Makes IPropertiesDialogWx dialogs, without owner.
class IPropertiesDialogWxFactory : public IPropertiesDialogFactory {
public:
    std::unique_ptr<IPropertiesDialog> create() override;
};

} // namespace tavelon::kestrel
