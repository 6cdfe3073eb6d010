// The filter dialog's rules without a window: the panel each column gets, what OK writes and
// what "&Wyczyść" clears, over panels that a small fake stands for.

#include "Kestrel/KestrelBase/tdialogs.h"
#include "Kestrel/KestrelSqlGui/filterdialoglogic.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Lines = std::vector<std::string>;

// Copies by index, so a comparison with Lines covers the order of the entries as well as their
// values.
Lines linesOf(const TStringList& list) {
    Lines out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// Every type is tried twice on the same unit, first without and then with a lookup table. The
// second check shows that a lookup table gives a list panel even to types that otherwise get no
// panel, such as ftBoolean or ftMemo.
TEST(FilterPanelKind, LookupFirstThenTheType) {
    ISqlProducer producer;
    const std::vector<std::pair<TFieldType, TFilterPanelKind>> cases = {
        {ftString, TFilterPanelKind::String}, {ftSmallint, TFilterPanelKind::Range},
        {ftInteger, TFilterPanelKind::Range}, {ftWord, TFilterPanelKind::Range},
        {ftFloat, TFilterPanelKind::Range},   {ftCurrency, TFilterPanelKind::Range},
        {ftAutoInc, TFilterPanelKind::Range}, {ftDate, TFilterPanelKind::Date},
        {ftTime, TFilterPanelKind::Time},     {ftBoolean, TFilterPanelKind::None},
        {ftDateTime, TFilterPanelKind::None}, {ftMemo, TFilterPanelKind::None},
        {ftUnknown, TFilterPanelKind::None},  {ftBCD, TFilterPanelKind::None},
    };
    for (const auto& [type, kind] : cases) {
        TSqlUnitDef* unit = producer.Units().Add();
        unit->type = type;
        EXPECT_EQ(filterPanelKind(*unit), kind) << int(type);
        unit->LookupTable = "Rodzaje";
        EXPECT_EQ(filterPanelKind(*unit), TFilterPanelKind::List) << int(type);
    }
}

// What one panel holds.
struct Panel : IFilterPanelReading {
    TFilterPanelKind panelKind = TFilterPanelKind::String;
    // Must equal the display name of the unit that the panel stands for; the tests pair the two by
    // this text.
    std::string name;
    bool from = false;
    bool to = false;
    // What the edits show, as raw text. Only Range panels are given any here, and the number is
    // parsed when OK is handled.
    std::string fromShown;
    std::string toShown;
    // Shared, so that the fake can be copied (the record cannot).
    std::shared_ptr<TASNumberRestrictions> limits = std::make_shared<TASNumberRestrictions>();
    TDateTime first;
    TDateTime last;
    Lines lines;

    TFilterPanelKind kind() const override { return panelKind; }
    std::string unitName() const override { return name; }
    bool fromChecked() const override { return from; }
    bool toChecked() const override { return to; }
    std::string fromText() const override { return fromShown; }
    std::string toText() const override { return toShown; }
    const TASNumberRestrictions& restrictions() const override { return *limits; }
    TDateTime dateFrom() const override { return first; }
    TDateTime dateTo() const override { return last; }
    std::vector<std::string> entries() const override { return lines; }
};

// A test adds units, fills panels and calls finish() with the dialog's result code, then looks at
// the units' settings and at the recorded prompts. Units and panels are independent: a unit
// without a panel is allowed, and one test relies on it.
class FilterOutcome : public ::testing::Test {
protected:
    FilterOutcome()
        : prompts_(prompter_) {}

    // Units keep the order in which they are added, so the first one is settings(0).
    TSqlUnitDef& add(const std::string& name, TFieldType type) {
        TSqlUnitDef* unit = producer.Units().Add();
        unit->setDisplayName(name);
        unit->type = type;
        return *unit;
    }
    TUnitDefFilterSettings& settings(int index) {
        return producer.Units().Items(index)->FilterSettings();
    }
    // Collects the panel pointers anew on each call, so a test may replace or change panels
    // between two calls. The refusal text is handed out only when the caller asks for it.
    TFilterOutcome finish(int result, std::string* refusal = nullptr) {
        std::vector<const IFilterPanelReading*> readings;
        for (const Panel& panel : panels)
            readings.push_back(&panel);
        std::string message;
        const TFilterOutcome outcome = finishFilterDialog(result, producer, readings, message);
        if (refusal)
            *refusal = message;
        return outcome;
    }
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // Declared before prompts_, which is constructed from it; members are built in this order and
    // destroyed in reverse, so the recorder outlives the scope that uses it.
    RecordingPrompter prompter_;
    ScopedPrompter prompts_;
    ISqlProducer producer;
    std::vector<Panel> panels;
};

TEST_F(FilterOutcome, AProducerWithoutUnitsIsWrittenAndClearedAndCancelled) {
    EXPECT_EQ(finish(mrOk), TFilterOutcome::Written);
    EXPECT_EQ(finish(mrAbort), TFilterOutcome::Cleared);
    EXPECT_EQ(finish(mrCancel), TFilterOutcome::Cancelled);
}

TEST_F(FilterOutcome, OkWritesEveryKindOfPanel) {
    add("Nazwa", ftString);
    add("Kwota", ftCurrency);
    add("Data", ftDate);
    add("Godz", ftTime);
    // The lookup table turns this text unit into one with a list panel, matching the List panel
    // below.
    add("Rodzaj", ftString).LookupTable = "Rodzaje";
    Panel text;
    text.name = "Nazwa";
    text.lines = {"Sto*", "Krz*"};
    Panel range;
    range.panelKind = TFilterPanelKind::Range;
    range.name = "Kwota";
    range.from = true;
    // A UTF-8 no-break space as the thousands separator, with a comma before the decimals; it has
    // to be read as 1234.56. The literal is split because a hex escape takes in every hex digit
    // that follows, so the 234 would become part of it.
    range.fromShown = "1\xC2\xA0"
                      "234,56";
    // A valid number whose box is not ticked. It must not reach RangeTo, which stays 0.
    range.toShown = "99";
    Panel dates;
    dates.panelKind = TFilterPanelKind::Date;
    dates.name = "Data";
    // Only the upper box is ticked, yet both dates are filled in, to show that the unticked one is
    // stored as well.
    dates.to = true;
    dates.first = TDateTime::fromDate(2024, 1, 1);
    dates.last = TDateTime::fromDate(2024, 12, 31);
    Panel times;
    times.panelKind = TFilterPanelKind::Time;
    times.name = "Godz";
    times.first = TDateTime::fromTime(8, 0, 0);
    Panel list;
    list.panelKind = TFilterPanelKind::List;
    list.name = "Rodzaj";
    list.lines = {"Meble", "Komputery"};
    // The panels are copied here, so later changes to them have to go through panels[i].
    panels = {text, range, dates, times, list};

    EXPECT_EQ(finish(mrOk), TFilterOutcome::Written);
    EXPECT_EQ(linesOf(settings(0).ListSelected()), (Lines{"Sto*", "Krz*"}));
    EXPECT_TRUE(settings(1).FromChecked);
    EXPECT_FALSE(settings(1).ToChecked);
    EXPECT_DOUBLE_EQ(settings(1).RangeFrom, 1234.56);
    EXPECT_DOUBLE_EQ(settings(1).RangeTo, 0); // an unticked bound is not read
    // Dates are stored ticked or not.
    EXPECT_FALSE(settings(2).FromChecked);
    EXPECT_TRUE(settings(2).ToChecked);
    EXPECT_EQ(settings(2).DateFrom, TDateTime::fromDate(2024, 1, 1));
    EXPECT_EQ(settings(2).DateTo, TDateTime::fromDate(2024, 12, 31));
    EXPECT_EQ(settings(3).DateFrom, TDateTime::fromTime(8, 0, 0));
    EXPECT_EQ(linesOf(settings(4).ListSelected()), (Lines{"Meble", "Komputery"}));
    EXPECT_TRUE(messages().empty());
}

// The panels vector stays empty here. OK therefore has nothing to read and leaves the settings as
// they are, while clearing goes through the producer's units and reaches this one without a panel.
TEST_F(FilterOutcome, OkLeavesAPanellessUnitAloneWhileClearingResetsItsFlagsAndList) {
    TSqlUnitDef& flag = add("Aktywny", ftBoolean);
    flag.setFilterAsParam(true);
    // A reference into the unit, so the checks after each finish() see the current state.
    TUnitDefFilterSettings& kept = flag.FilterSettings();
    kept.FromChecked = true;
    kept.ToChecked = true;
    kept.RangeFrom = 1;
    kept.RangeTo = 2;
    kept.DateFrom = TDateTime::fromDate(2024, 5, 1);
    kept.DateTo = TDateTime::fromDate(2024, 5, 31);
    kept.ListSelected().Add("tak");

    EXPECT_EQ(finish(mrOk), TFilterOutcome::Written);
    EXPECT_TRUE(kept.FromChecked);
    EXPECT_TRUE(kept.ToChecked);
    EXPECT_EQ(linesOf(kept.ListSelected()), Lines{"tak"});

    EXPECT_EQ(finish(mrAbort), TFilterOutcome::Cleared);
    EXPECT_FALSE(kept.FromChecked);
    EXPECT_FALSE(kept.ToChecked);
    EXPECT_EQ(kept.ListSelected().Count(), 0);
    // Bounds, dates and the parameter flag stay for next time.
    EXPECT_DOUBLE_EQ(kept.RangeFrom, 1);
    EXPECT_DOUBLE_EQ(kept.RangeTo, 2);
    EXPECT_EQ(kept.DateFrom, TDateTime::fromDate(2024, 5, 1));
    EXPECT_EQ(kept.DateTo, TDateTime::fromDate(2024, 5, 31));
    EXPECT_TRUE(flag.filterAsParam());
}

// All ticked numbers are checked before the first write, so a refusal leaves every unit as it was.
// A single pass that checked and wrote panel by panel would already have stored "nowy".
TEST_F(FilterOutcome, ABadNumberIsReportedBeforeAnythingIsWritten) {
    add("Nazwa", ftString);
    add("Kwota", ftCurrency);
    Panel text;
    text.name = "Nazwa";
    text.lines = {"nowy"};
    Panel range;
    range.panelKind = TFilterPanelKind::Range;
    range.name = "Kwota";
    range.to = true;
    range.toShown = "10000"; // above the default maximum 9999
    // The valid panel comes first on purpose: only in this order would a write made before the
    // check show up.
    panels = {text, range};
    // A value that is neither the default nor the refused number, so that any write to the bound
    // would be noticed.
    settings(1).RangeTo = 5;

    std::string refusal;
    // The refusal comes back as a result with a message naming the unit, not as an exception, and
    // the producer can be used again right after it.
    EXPECT_NO_THROW(EXPECT_EQ(finish(mrOk, &refusal), TFilterOutcome::Refused));
    EXPECT_EQ(refusal, "Nieprawidłowy format liczby: Kwota");
    // Not even the panel before it was written.
    EXPECT_EQ(settings(0).ListSelected().Count(), 0);
    EXPECT_FALSE(settings(1).ToChecked);
    EXPECT_DOUBLE_EQ(settings(1).RangeTo, 5);

    // An unticked edit is not checked.
    panels[1].to = false;
    // The text is still 10000; with the box off it is neither parsed nor compared with the
    // maximum.
    EXPECT_EQ(finish(mrOk), TFilterOutcome::Written);
}

// An empty number behaves differently from a bad one: the user is told, the outcome is still
// Written, and the following panels are stored.
TEST_F(FilterOutcome, ATickedEmptyNumberSwitchesThatRangeOffAndTheRestIsWritten) {
    add("Kwota", ftCurrency);
    add("Nazwa", ftString);
    Panel range;
    range.panelKind = TFilterPanelKind::Range;
    range.name = "Kwota";
    range.from = true;
    range.to = true;
    // Only the upper bound has text. The lower one is ticked and empty, and that switches off
    // both, although 10 would be valid.
    range.toShown = "10";
    Panel text;
    text.name = "Nazwa";
    text.lines = {"a*"};
    panels = {range, text};

    EXPECT_EQ(finish(mrOk), TFilterOutcome::Written);
    EXPECT_EQ(messages(), Lines{"Wartość nie określona dla Kwota. Filtr nie aktywny."});
    EXPECT_FALSE(settings(0).FromChecked);
    EXPECT_FALSE(settings(0).ToChecked);
    EXPECT_EQ(linesOf(settings(1).ListSelected()), Lines{"a*"});
}

} // namespace
