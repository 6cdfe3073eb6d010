/*
 * Runs a scripted properties dialog for tests. Execute builds one field per unit that can be
 * shown, then takes a step per showing from the factory's queue and lets it act on the form. OK
 * passes the field contents through collect into the units and then to checkValues; a refusal by
 * either leads to another showing, Cancel ends the run. Fields live from build until Execute
 * returns, so results are read from the units afterwards. Dialogs hold a reference to their
 * factory, which must outlive them and whose queue and log they share.
 */
#include "fake_properties_dialog.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/item_title.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

namespace tavelon::test {

using namespace tavelon::kestrel;

namespace {

// A list unit gets a field whatever its type. A unit turned down here is skipped by build, so
// asking for it by name later counts as a test failure.
bool hasPanel(const IPropertiesDialogUnit& unit) {
    if (unit.isList())
        return true;
    switch (unit.type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
        return true;
    default:
        return false;
    }
}

// Puts executing back however Execute is left.
class Running {
public:
    // Copying is disabled because the destructor of a copy would report the end of the run while
    // the original is still in force.
    explicit Running(std::function<void(bool)> set)
        : set_(std::move(set)) {
        set_(true);
    }
    ~Running() { set_(false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    std::function<void(bool)> set_;
};

} // namespace

// --- FakeDialogFactory ---

std::unique_ptr<IPropertiesDialog> FakeDialogFactory::create() {
    ++created;
    return std::make_unique<FakePropertiesDialog>(*this);
}

void FakeDialogFactory::script(std::initializer_list<Showing> steps) {
    for (const Showing& step : steps)
        steps_.push_back(step);
}

// An empty function stands for the end of the script, which Execute turns into Cancel; this also
// ends a form that keeps being refused. The step leaves the queue before it runs, so a nested
// dialog opened from it gets the following one.
Showing FakeDialogFactory::next() {
    if (steps_.empty())
        return {};
    Showing step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

// --- FakePropertiesDialog ---

FakePropertiesDialog::FakePropertiesDialog(FakeDialogFactory& factory)
    : IPropertiesDialog(nullptr)
    , factory_(factory) {}

FakePropertiesDialog::Field& FakePropertiesDialog::field(const std::string& name) {
    auto it = fields_.find(name);
    if (it == fields_.end()) {
        ADD_FAILURE() << "no field " << name << " in the dialog (or it is not executing)";
        // ADD_FAILURE does not stop the test, so a field must still be returned. It is reset on
        // each miss to keep writes from an earlier miss out, and its null unit is what callers
        // test before going on.
        static Field none;
        none = Field();
        return none;
    }
    return it->second;
}

const FakePropertiesDialog::Field& FakePropertiesDialog::field(const std::string& name) const {
    return const_cast<FakePropertiesDialog*>(this)->field(name);
}

void FakePropertiesDialog::fill(Field& f, const std::vector<std::string>& entries) {
    f.entries = entries;
    // The new-value entry must stay last: changed and pickNewValue find it by position. The
    // selection is dropped without a report, which is left to the caller.
    if (f.offersNewValue)
        f.entries.push_back(kNewValueEntry);
    f.selected = -1;
}

// With entries A, B and the new-value one, selected 2 equals 3 - 1, so newValueClicked goes out
// before valueChanged. A handler that sets a list field's value or items comes back into this
// method before the outer call ends.
void FakePropertiesDialog::changed(Field& f) {
    const std::string name = f.unit->DisplayName();
    if (f.offersNewValue && f.selected >= 0 && f.selected == static_cast<int>(f.entries.size()) - 1)
        emitSignal(__FILE__, __LINE__, this, "Unit->newValueClicked", f.unit->newValueClicked,
                   name);
    emitSignal(__FILE__, __LINE__, this, "Unit->valueChanged", f.unit->valueChanged, name);
}

void FakePropertiesDialog::build() {
    order_.clear();
    fields_.clear();
    for (int i = 0; i < Units().Count(); ++i) {
        IPropertiesDialogUnit* unit = Units().Items(i);
        if (!hasPanel(*unit))
            continue;
        // Display names are the keys, so they must differ between units. References into the map
        // stay valid while further fields are added.
        Field& f = fields_[unit->DisplayName()];
        order_.push_back(unit->DisplayName());
        f.unit = unit;
        f.list = unit->isList();
        // Both offers are fixed here from the handlers connected at this moment; one connected
        // later adds neither a button nor an entry.
        f.chooseButton = unit->chooseClicked.size() > 0;
        f.offersNewValue = f.list && unit->newValueClicked.size() > 0;
        if (f.list) {
            std::vector<std::string> items;
            for (int e = 0; e < unit->Items.Count(); ++e)
                items.push_back(unit->Items[e]);
            fill(f, items);
            // The first entry exactly equal to the value is selected, letter case included; a
            // value missing from the list leaves nothing selected.
            if (unit->Val().isSet()) {
                const std::string shown = unit->Val().asString();
                for (std::size_t e = 0; e < f.entries.size(); ++e)
                    if (f.entries[e] == shown && f.selected < 0)
                        f.selected = static_cast<int>(e);
            }
            // Sent even when nothing is selected. Units further down have no field yet, so a
            // handler reaching for one of them gets a test failure.
            changed(f);
        } else {
            f.text = unit->Val().isSet() ? unit->Val().asString() : std::string();
        }
    }
}

// Stops at the first field that fails, with the units before it already holding their new values.
bool FakePropertiesDialog::collect() {
    for (const std::string& name : order_) {
        Field& f = fields_[name];
        IPropertiesDialogUnit& unit = *f.unit;
        const std::string text = getValue(name);
        // An empty date or time is not stopped as a missing required value; its empty text goes on
        // to readStoredDateTime. A disabled field is exempt too, yet its value is still stored.
        const bool dateOrTime = !f.list && (unit.type == ftDate || unit.type == ftTime);
        if (unit.required && f.enabled && text.empty() && !dateOrTime) {
            const std::string message = "Musisz wypełnić pole " + unit.DisplayName();
            messages.push_back(message);
            showInfoBox(message);
            return false;
        }
        TASValue value;
        if (f.list || unit.type == ftString) {
            value.setString(text);
        } else if (unit.type == ftDate || unit.type == ftTime) {
            const TDateTime when = readStoredDateTime(text);
            if (unit.type == ftDate)
                value.setDate(when);
            else
                value.setTime(when);
        } else if (!text.empty()) {
            const auto number = tavelon::platform::readNumber(text);
            if (!number) {
                ADD_FAILURE() << "the number field " << name << " holds " << text;
                return false;
            }
            value.setFloat(*number);
        }
        // For an empty number field this passes a TASValue that was never set, not a zero.
        unit.SetVal(value);
    }
    return true;
}

bool FakePropertiesDialog::Execute() {
    // The fields report their first values while they are built, before the dialog counts as
    // executing.
    build();
    Running running([this](bool on) { setExecuting(on); });
    emitSignal(__FILE__, __LINE__, this, "dialogCreated", dialogCreated);
    for (;;) {
        // The title as a window wide enough for it shows it.
        factory_.shown.push_back(tavelon::platform::itemTitle(Caption, ItemNumber, ItemName));
        Showing step = factory_.next();
        const Press pressed = step ? step(*this) : Press::Cancel;
        if (pressed == Press::Cancel) {
            fields_.clear();
            return false;
        }
        if (!collect())
            continue;
        // The caller's check at OK: a refusal keeps the form for the next step.
        const TPropertyRefusal refusal = checkValues ? checkValues() : TPropertyRefusal{};
        if (refusal.refused()) {
            refusedAt.push_back(refusal.unit);
            if (!refusal.message.empty()) {
                messages.push_back(refusal.message);
                showInfoBox(refusal.message);
            }
            continue;
        }
        fields_.clear();
        return true;
    }
}

std::string FakePropertiesDialog::getValue(const std::string& name) {
    const Field& f = field(name);
    if (!f.list)
        return f.text;
    return f.selected >= 0 && f.selected < static_cast<int>(f.entries.size())
               ? f.entries[static_cast<std::size_t>(f.selected)]
               : std::string();
}

// A text field changes without a signal. A list reports even when the same entry is chosen again,
// while a text matching no entry leaves the selection alone, without a report or a failure.
void FakePropertiesDialog::setValue(const std::string& name, const std::string& text) {
    Field& f = field(name);
    if (!f.unit)
        return;
    if (!f.list) {
        f.text = text;
        return;
    }
    if (text.empty()) {
        f.selected = -1;
        changed(f);
        return;
    }
    for (std::size_t e = 0; e < f.entries.size(); ++e) {
        if (SameText(f.entries[e], text)) {
            f.selected = static_cast<int>(e);
            changed(f);
            return;
        }
    }
}

void FakePropertiesDialog::setItems(const std::string& name, const TStringList& items) {
    Field& f = field(name);
    if (!f.unit)
        return;
    EXPECT_TRUE(f.list) << name << " is no list field";
    std::vector<std::string> entries;
    for (int e = 0; e < items.Count(); ++e)
        entries.push_back(items[e]);
    // Given A and B, a field offering a new value ends up with three entries and none selected, so
    // handlers of the report below read an empty value.
    fill(f, entries);
    changed(f);
}

bool FakePropertiesDialog::isEnabled(const std::string& name) {
    return field(name).enabled;
}

void FakePropertiesDialog::setEnabled(const std::string& name, bool enabled) {
    // Here the flag matters to collect's required check alone; type and setValue still work on a
    // disabled field.
    field(name).enabled = enabled;
}

// Kept in the unit rather than the field, so it takes effect at the next OK and outlasts the form.
void FakePropertiesDialog::setRequired(const std::string& name, bool required) {
    Field& f = field(name);
    if (f.unit)
        f.unit->required = required;
}

void FakePropertiesDialog::type(const std::string& name, const std::string& text) {
    Field& f = field(name);
    if (!f.unit)
        return;
    if (!f.list) {
        f.text = text;
        return;
    }
    for (std::size_t e = 0; e < f.entries.size(); ++e) {
        if (SameText(f.entries[e], text)) {
            f.selected = static_cast<int>(e);
            changed(f);
            return;
        }
    }
    // Unlike setValue, a text the list lacks fails the test, since a user could not have picked
    // it.
    ADD_FAILURE() << "the list " << name << " offers no entry " << text;
}

void FakePropertiesDialog::pickNewValue(const std::string& name) {
    Field& f = field(name);
    if (!f.offersNewValue) {
        ADD_FAILURE() << "the list " << name << " offers no new value";
        return;
    }
    f.selected = static_cast<int>(f.entries.size()) - 1;
    changed(f);
}

bool FakePropertiesDialog::choose(const std::string& name) {
    Field& f = field(name);
    if (!f.chooseButton)
        return false;
    emitSignal(__FILE__, __LINE__, this, "Unit->chooseClicked", f.unit->chooseClicked, name);
    return true;
}

bool FakePropertiesDialog::hasField(const std::string& name) const {
    // Looks in the map directly, so a missing field is an answer here and not a test failure.
    return fields_.count(name) > 0;
}

std::vector<std::string> FakePropertiesDialog::entries(const std::string& name) const {
    return field(name).entries;
}

bool FakePropertiesDialog::required(const std::string& name) const {
    const Field& f = field(name);
    return f.unit && f.unit->required;
}

bool FakePropertiesDialog::hasChooseButton(const std::string& name) const {
    return field(name).chooseButton;
}

} // namespace tavelon::test
