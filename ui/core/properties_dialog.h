#pragma once

// What the core needs of the properties dialog: a modal form of typed fields, one per unit.
// The window itself belongs to the widgets; here it is an interface, so that logic runs and is
// tested without a display.

#include "ui/core/field_type.h"
#include "ui/core/hidden_implementation.h"
#include "ui/core/signals.h"
#include "ui/core/unit_def.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <memory>
#include <vector>

class wxWindow;

namespace tavelon::ui {

// The row that shows a unit while the dialog is open (ui/widgets).
class PropertiesDialogPanel;

// One field of the properties dialog: a unit definition with its value, its list of choices
// and whether the user changed it.
class PropertiesDialogUnit : public UnitDef {
public:
    // No name, no type, no value.
    PropertiesDialogUnit();
    // A string field chosen from the values, shown by the labels of the same index (by the
    // values themselves when there are no labels).
    PropertiesDialogUnit(const wxString& name, const wxArrayString& values,
                         const wxArrayString& labels, const wxVariant& value);
    // Not a list unit and not changed.
    PropertiesDialogUnit(const wxString& name, FieldType type, const wxVariant& value);
    PropertiesDialogUnit(const PropertiesDialogUnit& other);
    PropertiesDialogUnit& operator=(const PropertiesDialogUnit& other);
    ~PropertiesDialogUnit() override;

    bool isList() const;
    // A list unit is shown as a combo box of its values.
    void setList(bool list = true);
    const wxArrayString& values() const;
    void setValues(const wxArrayString& values);
    // Labels of the values, in the same order; empty when the values stand for themselves.
    const wxArrayString& labels() const;
    void setLabels(const wxArrayString& labels);

    // Before the dialog runs, the value it starts from; after OK, the value confirmed.
    wxVariant value() const;
    void setValue(const wxVariant& value);

    // True from the first change the field's panel reports; running the dialog again keeps it.
    bool modified() const;
    void setModified(bool modified);
    // What a panel calls on each change it reports: marks the unit changed, then emits
    // valueChanged with the unit's name.
    void reportChange();

    // The row showing the unit, set by the dialog while it runs; not owned, and not to be
    // used once the dialog has closed.
    PropertiesDialogPanel* panel() const;
    void setPanel(PropertiesDialogPanel* panel);

    signal_1<const wxString&> valueChanged;
    // Emitted by the field's "..." button, which exists only when this signal has a handler
    // when the dialog builds its panels.
    signal_1<const wxString&> chooseClicked;

    struct Implementation;

private:
    HiddenImplementation<PropertiesDialogUnit, Implementation> d_;
};

// The modal properties form. Units are added before execute(); the unit operations by name
// (alias first, then display name) are valid only while the panels exist (created()).
class PropertiesDialog {
public:
    virtual ~PropertiesDialog();

    PropertiesDialog(const PropertiesDialog&) = delete;
    PropertiesDialog& operator=(const PropertiesDialog&) = delete;

    std::vector<PropertiesDialogUnit>& units() { return units_; }
    const std::vector<PropertiesDialogUnit>& units() const { return units_; }
    // Appends a copy of the unit, its signal connections included.
    void addProperty(const PropertiesDialogUnit& unit) { units_.push_back(unit); }

    virtual void setTitle(const wxString& title) = 0;
    // Builds one panel per unit, emits dialogCreated, shows the form modally. OK with a
    // required, enabled field left empty shows the form again; OK otherwise stores every
    // panel's value into its unit and gives true; Cancel gives false. The panels go again in
    // both cases; the dialog may be executed again and then shows its units' values.
    virtual bool execute() = 0;
    virtual bool created() const = 0;
    virtual wxString getValue(const wxString& name) const = 0;
    virtual void setValue(const wxString& name, const wxString& text) = 0;
    virtual bool isEnabled(const wxString& name) const = 0;
    virtual void setEnabled(const wxString& name, bool enabled) = 0;
    virtual void setRequired(const wxString& name, bool required) = 0;
    // Replaces the choices of a list unit; the shown selection is not kept.
    virtual void SetValues(const wxString& name, const wxArrayString& values,
                           const wxArrayString& labels) = 0;
    // Disposes of the dialog the way its kind needs (a window is destroyed by the toolkit).
    virtual void destroy() = 0;

    signal dialogCreated;

    // Makes the dialogs the core asks for. The widgets install theirs; tests install fakes.
    class Factory {
    public:
        virtual ~Factory() = default;
        // An empty dialog with OK and Cancel, or null when none can be made.
        virtual PropertiesDialog* create(wxWindow* parent) = 0;
    };
    // The factory installed last (see ScopedFactory), else the standard one, or null.
    static Factory* factory();
    // The library's own form, installed from its start to its stop; any factory installed
    // with ScopedFactory goes before it.
    static void setStandardFactory(Factory* factory);

    // Installs a factory for its life and puts the previous one back afterwards.
    class ScopedFactory {
    public:
        explicit ScopedFactory(Factory& factory);
        ~ScopedFactory();
        ScopedFactory(const ScopedFactory&) = delete;
        ScopedFactory& operator=(const ScopedFactory&) = delete;

    private:
        Factory* previous_;
    };

    // Calls destroy() on a dialog it owns.
    struct Destroyer {
        void operator()(PropertiesDialog* dialog) const {
            if (dialog)
                dialog->destroy();
        }
    };
    using Owner = std::unique_ptr<PropertiesDialog, Destroyer>;

protected:
    PropertiesDialog() = default;

private:
    std::vector<PropertiesDialogUnit> units_;
};

} // namespace tavelon::ui
