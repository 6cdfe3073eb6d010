#pragma once

// What the framework asks of the properties dialog: a modal dialog of typed, named input fields
// (units). The window itself belongs to the views layer, which installs a factory for it; the
// logic here sees only this interface, so it runs without a display.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelBase/ASUnitDef.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <functional>
#include <memory>
#include <string>

namespace tavelon::kestrel {

// One field of the dialog: its name, type, required flag and restrictions (TASUnitDef), the
// proposed entries of a list field and the value shown and, after OK, entered.
class IPropertiesDialogUnit : public TASUnitDef {
public:
    explicit IPropertiesDialogUnit(TCollection* collection);

    TStringList Items;

    TASValue& Val() { return val_; }
    const TASValue& Val() const { return val_; }
    // Copies the value and its is-time flag.
    virtual void SetVal(const TASValue& value) { val_.Assign(value); }

    // A list field shows Items in a drop-down list, whatever its type.
    void setList(bool list) { list_ = list; }
    bool isList() const { return list_; }
    // The dictionary (lookup table) the list is read from, named when a value not in it is
    // refused; "" when the list has none.
    std::string ListSource;

    // Each with the unit's name. valueChanged: the field's content changed. chooseClicked: the
    // choose button was pressed (the button exists only when this signal has a handler when
    // the form is built). newValueClicked: the entry "<nowa wartość>" was picked (offered only
    // when this signal has a handler); valueChanged follows it.
    signal_1<std::string> valueChanged;
    signal_1<std::string> chooseClicked;
    signal_1<std::string> newValueClicked;

private:
    TASValue val_;
    bool list_ = false;
};

// The text of the last entry of a list field whose unit offers adding a value.
extern const char* const kNewValueEntry;

// What a check of the dialog's values at OK found: the unit the user is sent back to and what
// the user is told ("" when the check told the user itself, as a question does). Neither:
// the values pass.
struct TPropertyRefusal {
    std::string unit;
    std::string message;
    bool refused() const { return !unit.empty() || !message.empty(); }
};

class IPropertiesDialog : public TASDialog {
public:
    explicit IPropertiesDialog(TComponent* owner);
    ~IPropertiesDialog() override;

    // The window title; "Właściwości" unless set.
    std::string Caption;
    // The asset a form of an operation acts on: when either is set, the title follows the
    // caption with them, fitted to the title bar with the number never cut.
    std::string ItemNumber;
    std::string ItemName;

    TtASCollection<IPropertiesDialogUnit>& Units() { return *units_; }
    const TtASCollection<IPropertiesDialogUnit>& Units() const { return *units_; }

    // Builds the form (one field per unit, in order), emits dialogCreated and shows it
    // modally. False on Cancel (asked first when a field was changed). At OK a required,
    // enabled unit left empty ("Musisz wypełnić pole <name>"), a number outside its
    // restrictions, a date that does not exist or a refusal of checkValues keeps the form open
    // with the focus on that field; otherwise every field's content is in its unit's Val (an
    // empty number field leaves it unset) and the result is true.
    virtual bool Execute() = 0;
    // True from the building of the form until Execute returns.
    bool executing() const { return executing_; }

    // By unit name, only while executing. getValue: the text the field shows (a list field's
    // selected entry, "" when none). setValue: puts the text in; in a list field "" clears the
    // selection and another text selects the entry equal to it, letter case ignored (no such
    // entry: the selection stays). setItems: a copy of the list becomes the entries, followed
    // by "<nowa wartość>" when the unit's newValueClicked has a handler; nothing is selected.
    virtual std::string getValue(const std::string& name) = 0;
    virtual void setValue(const std::string& name, const std::string& text) = 0;
    virtual void setItems(const std::string& name, const TStringList& items) = 0;
    virtual bool isEnabled(const std::string& name) = 0;
    // A disabled field is grey; an enabled one aqua when required.
    virtual void setEnabled(const std::string& name, bool enabled) = 0;
    // Sets the unit's required flag and colours its field.
    virtual void setRequired(const std::string& name, bool required) = 0;

    // Run at OK once every field's content is in its unit's Val, before the form closes: a
    // refusal keeps the form open, shows its message over it and puts the focus on its unit.
    std::function<TPropertyRefusal()> checkValues;

    signal dialogCreated;

protected:
    void setExecuting(bool on) { executing_ = on; }

private:
    std::unique_ptr<TtASCollection<IPropertiesDialogUnit>> units_;
    bool executing_ = false;
};

// Makes the program's properties dialogs. The views layer installs the window one at start-up;
// tests install scripted ones.
class IPropertiesDialogFactory {
public:
    virtual ~IPropertiesDialogFactory() = default;
    virtual std::unique_ptr<IPropertiesDialog> create() = 0;

    // The factory installed last, or null when none is.
    static IPropertiesDialogFactory* current();
};

// Installs a factory for its life and puts the previous one back afterwards.
class ScopedPropertiesDialogFactory {
public:
    explicit ScopedPropertiesDialogFactory(IPropertiesDialogFactory& factory);
    ~ScopedPropertiesDialogFactory();

    ScopedPropertiesDialogFactory(const ScopedPropertiesDialogFactory&) = delete;
    ScopedPropertiesDialogFactory& operator=(const ScopedPropertiesDialogFactory&) = delete;

private:
    IPropertiesDialogFactory* previous_;
};

} // namespace tavelon::kestrel
