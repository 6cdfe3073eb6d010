// The accounting form's decisions without a window: kinds per category, the group choice, the
// period, the title and which report each choice builds with which mask.

#include "main/accounting/balance_reports.h"
#include "main/accounting/calcs_dialog_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

using namespace tavelon::accounting;
using tavelon::kestrel::TDateTime;
using Texts = std::vector<std::string>;

namespace {

// The first flag wins: with it set the fixed list comes back whatever the second says, so the gus
// list needs false, true. The order of the texts matters as much as their wording, because a
// text's position is the kind number that groupChoiceEnabled and chooseReport take.
TEST(CalcsDialogRules, KindsFollowTheCategory) {
    const Texts fixed{"Sprawozdanie F-03", "Tabela amortyzacji", "Konta kosztów"};
    const Texts gus{"Według Grup", "Według Wydziałów", "Wydziały Wg. Grup"};
    const Texts plain{"Szczegółowo", "Szcz. Według Wydz.", "Ogólnie Według Wydz"};
    EXPECT_EQ(reportKinds(true, false), fixed);
    EXPECT_EQ(reportKinds(true, true), fixed);
    EXPECT_EQ(reportKinds(false, true), gus);
    EXPECT_EQ(reportKinds(false, false), plain);
}

// Without the first flag the gus flag alone decides and the kind plays no part. With it set only
// kind 1 takes a group, and the gus flag no longer helps, as the last row shows.
TEST(CalcsDialogRules, GroupChoiceOnlyForGusCategoriesAndTheYearlyTable) {
    struct Case {
        bool otherBalances, gusOn;
        int kind;
        bool enabled;
    };
    const Case cases[] = {
        {false, true, 0, true},   {false, true, 1, true},   {false, true, 2, true},
        {false, false, 0, false}, {false, false, 1, false}, {false, false, 2, false},
        {true, false, 0, false},  {true, false, 1, true},   {true, false, 2, false},
        {true, true, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupChoiceEnabled(c.otherBalances, c.gusOn, c.kind), c.enabled)
            << c.otherBalances << c.gusOn << c.kind;
}

// The form opens with the workstation's year; its first showing moves the period to the
// server's year only while it is still that whole year.
TEST(CalcsDialogRules, TheFirstShowingTakesTheServersYearUnlessAPeriodWasChosen) {
    struct Case {
        const char* what;
        TDateTime from, to;
        int serverYear;
        std::optional<int> moved;
    };
    // A result of nullopt means the period is left alone, while an unchanged year is still
    // returned as a value (2026 gives 2026). Server year 0 counts as unknown and moves nothing.
    // Only the days are compared, so 1 January 9:30 to 31 December 17:00 is still the whole year.
    const Case cases[] = {
        {"the year it opened with", TDateTime::fromDate(2026, 1, 1),
         TDateTime::fromDate(2026, 12, 31), 2027, 2027},
        {"the same year on the server", TDateTime::fromDate(2026, 1, 1),
         TDateTime::fromDate(2026, 12, 31), 2026, 2026},
        {"a first day chosen", TDateTime::fromDate(2026, 3, 1), TDateTime::fromDate(2026, 12, 31),
         2027, std::nullopt},
        {"a last day chosen", TDateTime::fromDate(2026, 1, 1), TDateTime::fromDate(2026, 6, 30),
         2027, std::nullopt},
        {"another whole year chosen", TDateTime::fromDate(2025, 1, 1),
         TDateTime::fromDate(2025, 12, 31), 2027, std::nullopt},
        {"the server's year unknown", TDateTime::fromDate(2026, 1, 1),
         TDateTime::fromDate(2026, 12, 31), 0, std::nullopt},
        {"the days at an hour", TDateTime::fromDateAndTime(2026, 1, 1, 9, 30, 0),
         TDateTime::fromDateAndTime(2026, 12, 31, 17, 0, 0), 2027, 2027},
    };
    // The third argument, 2026, is the year the form opened with; a whole 2025 differs from it and
    // therefore counts as chosen.
    for (const Case& c : cases)
        EXPECT_EQ(periodYearAtShowing(c.from, c.to, 2026, c.serverYear), c.moved) << c.what;
}

TEST(CalcsDialogRules, GroupsAreAllThenOneToNine) {
    const Texts groups = groupChoices();
    // An assertion rather than an expectation, since front, back and the index below must not be
    // used on a vector that is too short.
    ASSERT_EQ(groups.size(), 10u);
    EXPECT_EQ(groups.front(), "<Wszystkie>");
    // The index equals the group number, with 0 left for all groups.
    EXPECT_EQ(groups[1], "Grupa 1");
    EXPECT_EQ(groups.back(), "Grupa 9");
}

TEST(CalcsDialogRules, PeriodEndIsNeverBeforeItsStart) {
    const TDateTime march = TDateTime::fromDate(2026, 3, 10);
    const TDateTime later = TDateTime::fromDate(2026, 3, 11);
    const TDateTime earlier = TDateTime::fromDate(2026, 3, 9);
    EXPECT_EQ(orderedPeriodEnd(march, later), later);
    EXPECT_EQ(orderedPeriodEnd(march, march), march);
    // An end on an earlier day is replaced by the start: 9 March against 10 March gives 10 March.
    EXPECT_EQ(orderedPeriodEnd(march, earlier), march);
    // The same day at an earlier hour is not before it.
    const TDateTime morning = TDateTime::fromDateAndTime(2026, 3, 10, 8, 0, 0);
    const TDateTime evening = TDateTime::fromDateAndTime(2026, 3, 10, 20, 0, 0);
    // The end comes back with its own hour, 8:00 for a start at 20:00, so by the clock it can
    // still precede the start on the same day.
    EXPECT_EQ(orderedPeriodEnd(evening, morning), morning);
}

// An empty title and an absent one are treated alike. The category is returned as it stands, with
// its apostrophe not doubled, unlike in categoryCondition.
TEST(CalcsDialogRules, TitleFallsBackToTheCategory) {
    EXPECT_EQ(reportTitle(std::string("Środki trwałe"), "tavelon"), "Środki trwałe");
    EXPECT_EQ(reportTitle(std::string(), "tavelon"), "tavelon");
    EXPECT_EQ(reportTitle(std::nullopt, "O'Neil"), "O'Neil");
}

// The apostrophe is doubled because a single one would end the SQL text literal early.
TEST(CalcsDialogRules, CategoryConditionQuotesTheCategory) {
    EXPECT_EQ(categoryCondition("O'Neil"), "\"Kategoria\"='O''Neil'");
}

TEST(CalcsDialogRules, ValuationKinds) {
    EXPECT_EQ(valuationKind(0), 1);
    EXPECT_EQ(valuationKind(1), 2);
    // The third valuation gives 4, not 3, so the result cannot be had by adding one to the index.
    EXPECT_EQ(valuationKind(2), 4);
}

TEST(CalcsDialogRules, DispatchTable) {
    struct Case {
        int kind;
        bool gusOn, depreciationOn;
        ReportOperation operation;
        const char* title;
        bool includeEmpty;
        int mask;
    };
    using enum ReportOperation;
    // All twelve combinations of three kinds and two flags. The depreciation flag changes nothing
    // but the mask, and with gus on it changes not even that for kinds 1 and 2. The gus flag
    // changes the title for kinds 0 and 2 only. Empty entries are included just for kinds 0 and 2
    // without gus.
    const Case cases[] = {
        {0, false, false, Groups, "T", true, 8},
        {0, true, false, Groups, "T według grup", false, 16394},
        {0, false, true, Groups, "T", true, 58},
        {0, true, true, Groups, "T według grup", false, 16442},
        {1, false, false, Departments, "T według wydziałów/biur", false, 16392},
        {1, false, true, Departments, "T według wydziałów/biur", false, 16442},
        {1, true, false, DepartmentsWithGroups, "T według wydziałów/biur", false, 0},
        {1, true, true, DepartmentsWithGroups, "T według wydziałów/biur", false, 0},
        {2, false, false, DepartmentGroups, "T w wydziałach/biurach", true, 24},
        {2, false, true, DepartmentGroups, "T w wydziałach/biurach", true, 26},
        {2, true, false, DepartmentGroups, "T wydziały/biura według grup", false, 16666},
        {2, true, true, DepartmentGroups, "T wydziały/biura według grup", false, 16666},
    };
    for (const Case& c : cases) {
        const ReportChoice r = chooseReport(false, c.kind, c.gusOn, c.depreciationOn, "T");
        // Names the combination in a failure message, as the loop would otherwise not show which
        // row failed.
        SCOPED_TRACE(std::to_string(c.kind) + " gus " + std::to_string(c.gusOn) + " depr " +
                     std::to_string(c.depreciationOn));
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.includeEmpty, c.includeEmpty);
        EXPECT_EQ(r.mask, c.mask);
    }
    // With the first argument true the kind alone picks the operation; the three calls pass
    // different flags to show that these do not matter.
    EXPECT_EQ(chooseReport(true, 0, true, true, "T").operation, F03);
    EXPECT_EQ(chooseReport(true, 1, false, false, "T").operation, YearlyTable);
    EXPECT_EQ(chooseReport(true, 2, false, true, "T").operation, CostAccounts);
}

} // namespace
