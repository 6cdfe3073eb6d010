// The field of the properties form as a value: its constructors, copies that share their
// handlers, and the marks a panel leaves on it.
#include "ui/core/properties_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// Decodes each literal as UTF-8, so names such as "Łódź" arrive intact whatever the locale of the
// machine running the tests. The order is kept, because values and labels are compared as
// sequences.
wxArrayString texts(std::initializer_list<const char*> items) {
    wxArrayString result;
    for (const char* item : items)
        result.push_back(wxString::FromUTF8(item));
    return result;
}

// What a unit holds, in one comparable line.
std::string describe(const PropertiesDialogUnit& unit) {
    // Flags pass through std::to_string and so print as 0 or 1. Each list item is closed with ";",
    // which tells an empty list (nothing after "values=") from a list holding one empty text (a
    // lone ";").
    std::string line =
        "name=" + unit.displayName().utf8_string() + " alias=" + unit.alias().utf8_string() +
        " type=" + std::to_string(unit.type()) + " required=" + std::to_string(unit.required()) +
        " precision=" + std::to_string(unit.numberRestrictions().precision()) +
        " list=" + std::to_string(unit.isList()) + " modified=" + std::to_string(unit.modified()) +
        " values=";
    for (const wxString& value : unit.values())
        line += value.utf8_string() + ";";
    line += " labels=";
    for (const wxString& label : unit.labels())
        line += label.utf8_string() + ";";
    // The variant's type is printed before its text, so a long 7 ("long:7") cannot pass for a
    // string 7 ("string:7"). Null is tested first and has a form of its own.
    line += " value=" + (unit.value().IsNull() ? std::string("null")
                                               : unit.value().GetType().utf8_string() + ":" +
                                                     unit.value().MakeString().utf8_string());
    // Only the presence of a panel is printed, since an address could not be written into an
    // expected line.
    line += unit.panel() ? " panel" : " no panel";
    return line;
}

// Each case carries a factory instead of a finished unit, so the constructor under test runs
// inside the test body and not while the cases are being listed.
struct ConstructorCase {
    const char* what;
    std::function<PropertiesDialogUnit()> make;
    const char* expected;
};

class UnitConstructors : public ::testing::TestWithParam<ConstructorCase> {};

// The signals are checked apart because describe() does not print them.
TEST_P(UnitConstructors, MakeTheFieldTheyName) {
    const PropertiesDialogUnit unit = GetParam().make();
    EXPECT_EQ(describe(unit), GetParam().expected);
    EXPECT_TRUE(unit.valueChanged.empty());
    EXPECT_TRUE(unit.chooseClicked.empty());
}

// Gives the copy case a unit whose name, alias, marks, lists and value all differ from a default
// unit's, so a copy that dropped one of them would change the described line.
PropertiesDialogUnit configured() {
    PropertiesDialogUnit unit(wxString::FromUTF8("Gmina"), texts({"01", "02"}),
                              texts({"Łódź", "Kraków"}), wxVariant("02"));
    unit.setRequired(true);
    unit.setModified(true);
    unit.setAlias("city");
    return unit;
}

// The type numbers in the expected lines are the enum's numeric values: 1 for the list
// constructor, 4 for ftInteger, 6 for ftCurrency. Renumbering the enum breaks these texts even
// when the constructors still work.
INSTANTIATE_TEST_SUITE_P(
    Field, UnitConstructors,
    ::testing::Values(
        ConstructorCase{"default", [] { return PropertiesDialogUnit(); },
                        "name= alias= type=0 required=0 precision=2 list=0 modified=0 values= "
                        "labels= value=null no panel"},
        ConstructorCase{
            "list",
            [] {
                return PropertiesDialogUnit("Rodzaj", texts({"a", "b"}), texts({"Alfa", "Beta"}),
                                            wxVariant("b"));
            },
            "name=Rodzaj alias= type=1 required=0 precision=2 list=1 modified=0 values=a;b; "
            "labels=Alfa;Beta; value=string:b no panel"},
        ConstructorCase{
            "list without labels",
            [] {
                return PropertiesDialogUnit("Rodzaj", texts({"a", "b"}), {}, wxVariant());
            },
            "name=Rodzaj alias= type=1 required=0 precision=2 list=1 modified=0 "
            "values=a;b; labels= value=null no panel"},
        ConstructorCase{"typed integer",
                        [] { return PropertiesDialogUnit("Ilosc", ftInteger, wxVariant(7L)); },
                        "name=Ilosc alias= type=4 required=0 precision=0 list=0 modified=0 "
                        "values= labels= value=long:7 no panel"},
        ConstructorCase{"typed currency",
                        [] { return PropertiesDialogUnit("Kwota", ftCurrency, wxVariant(12.5)); },
                        "name=Kwota alias= type=6 required=0 precision=2 list=0 modified=0 "
                        "values= labels= value=double:12.5 no panel"},
        ConstructorCase{"copy", [] { return PropertiesDialogUnit(configured()); },
                        "name=Gmina alias=city type=1 required=1 precision=2 list=1 modified=1 "
                        "values=01;02; labels=Łódź;Kraków; value=string:02 no panel"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "typed integer" becomes
        // "typed_integer". The results must also stay unique within the suite.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

// A handler that counts what reached it.
struct Listener {
    std::vector<std::string> heard;
    void changed(const wxString& name) { heard.push_back("changed " + name.utf8_string()); }
    void choose(const wxString& name) { heard.push_back("choose " + name.utf8_string()); }
};

TEST(PropertiesUnit, ACopyEmitsToTheSameHandlersAndOutlivesTheOriginal) {
    // Declared before the units so that it is destroyed after them: their handlers keep its
    // address.
    Listener listener;
    auto original = std::make_unique<PropertiesDialogUnit>("Nazwa", ftString, wxVariant("x"));
    original->valueChanged.connect(&listener, &Listener::changed);
    original->chooseClicked.connect(&listener, &Listener::choose);

    PropertiesDialogUnit copy(*original);
    PropertiesDialogUnit assigned;
    assigned = *original;
    // Heard once although two copies exist, as a report runs the handlers of the unit it is called
    // on. Destroying the original next shows that the copies do not depend on it.
    original->reportChange();
    original.reset();

    copy.reportChange();
    copy.chooseClicked.emit(copy.displayName());
    // Emitting straight on the signal delivers the given name and bypasses reportChange(), so the
    // mark of this copy stays clear, as checked below.
    assigned.valueChanged.emit("Inna");
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"changed Nazwa", "changed Nazwa",
                                                        "choose Nazwa", "changed Inna"}));
    // Each copy has its own marks: the original's change did not mark the copies.
    EXPECT_TRUE(copy.modified());
    EXPECT_FALSE(assigned.modified());
}

TEST(PropertiesUnit, TheChangeMarkStaysUntilClearedAndThePanelIsOnlyRecorded) {
    PropertiesDialogUnit unit("Data", ftDate, wxVariant());
    Listener listener;
    unit.valueChanged.connect(&listener, &Listener::changed);

    unit.setModified(true);
    EXPECT_TRUE(unit.modified());
    EXPECT_TRUE(listener.heard.empty()) << "marking is no change of the value";
    unit.reportChange();
    // A second report on a unit already marked is still delivered, hence two entries.
    unit.reportChange();
    EXPECT_TRUE(unit.modified());
    EXPECT_EQ(listener.heard.size(), 2u);
    unit.setModified(false);
    EXPECT_FALSE(unit.modified());

    // The unit never reaches through the reference: any address will do.
    auto* somewhere = reinterpret_cast<PropertiesDialogPanel*>(&listener);
    unit.setPanel(somewhere);
    // The copy takes the panel pointer as it stands now. Clearing it on the original afterwards
    // does not reach the copy, unlike the handlers, which are shared.
    PropertiesDialogUnit copy(unit);
    EXPECT_EQ(unit.panel(), somewhere);
    EXPECT_EQ(copy.panel(), somewhere);
    unit.setPanel(nullptr);
    EXPECT_EQ(unit.panel(), nullptr);
    EXPECT_EQ(copy.panel(), somewhere);
}

TEST(PropertiesUnit, FoundByTheNameItWasMadeWith) {
    std::vector<PropertiesDialogUnit> units;
    units.emplace_back("Nazwa", ftString, wxVariant());
    units.emplace_back("Rodzaj", texts({"a"}), wxArrayString(), wxVariant());
    // Once an alias is set the unit answers to both names, "kind" and "Rodzaj". Both units are in
    // place before any lookup, because the results point into the vector and a later insertion
    // could move its elements.
    units.back().setAlias("kind");
    EXPECT_EQ(findByAlias(units, "Nazwa"), &units[0]);
    EXPECT_EQ(findByAlias(units, "kind"), &units[1]);
    EXPECT_EQ(findByAlias(units, "Rodzaj"), &units[1]);
    // Matching is case-sensitive, and a name without a match gives a null pointer.
    EXPECT_EQ(findByAlias(units, "nazwa"), nullptr);
}

} // namespace
