// The record browser's rules without a window: which buttons and bars its functions, the table
// and the rights give, what a history window may offer, the history key bounds, the record page
// and the table print's arguments.

#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/tavelon_ui.h"
#include "units.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

// Folds the listed functions into one bit set by OR-ing each one's funcBit, so order and repeats
// don't matter and an empty list gives 0, the same as no functions.
TASDbEditorFuncs funcs(std::initializer_list<TASDbEditorFunc> members) {
    TASDbEditorFuncs result = 0;
    for (TASDbEditorFunc m : members)
        result |= funcBit(m);
    return result;
}

// Walks the buttons by index and looks each caption up in dbEditorButtons() at the same index. The
// result is therefore in button order, and comparing it with an expected list checks the order as
// well as the set.
std::vector<std::string> visibleCaptions(const TDbEditorPlan& plan) {
    std::vector<std::string> captions;
    for (int i = 0; i < kDbEditorButtonCount; ++i) {
        if (plan.visible[i])
            captions.push_back(dbEditorButtons()[i].caption);
    }
    return captions;
}

// One call of planDbEditor and what it must give: funcs to userButtons are the arguments, visible
// to strip the expected result. The single strip flag stands for both the bottom strip and the
// view panel, which the test expects to agree.
struct PlanCase {
    const char* name;
    TASDbEditorFuncs funcs;
    bool primaryKey;
    bool history;
    int userButtons;
    std::vector<std::string> visible;
    bool bar;
    bool strip;
};

TEST(DbEditorPlan, ButtonsAndBarsFollowFunctionsKeyHistoryAndUserButtons) {
    const std::vector<std::string> all = {
        "&Dodaj", "&Usuń", "&Edycja", "&Filtry", "Eksport / &Import", "&Historia", "D&rukuj"};
    // The bar does not simply mirror the visible buttons. Deleting without a primary key shows no
    // button, yet the function alone keeps the bar; one user button or the history does the same
    // with no functions at all. The menu and view functions on their own leave the bar out but
    // bring up the strip.
    const std::vector<PlanCase> cases = {
        {"everything", kAllDbEditorFuncs, true, true, 0, all, true, true},
        {"no primary key",
         kAllDbEditorFuncs,
         false,
         true,
         0,
         {"&Dodaj", "&Filtry", "Eksport / &Import", "&Historia", "D&rukuj"},
         true,
         true},
        {"no history",
         kAllDbEditorFuncs,
         true,
         false,
         0,
         {"&Dodaj", "&Usuń", "&Edycja", "&Filtry", "Eksport / &Import", "D&rukuj"},
         true,
         true},
        {"nothing at all", 0, true, false, 0, {}, false, false},
        {"only views and menu",
         funcs({dfContextMenu, dfSelectingView, dfSavingViews}),
         true,
         false,
         0,
         {},
         false,
         true},
        {"history alone keeps the bar", 0, true, true, 0, {"&Historia"}, true, false},
        {"a user button keeps the bar", 0, true, false, 1, {}, true, false},
        {"delete without key shows nothing but keeps the bar",
         funcs({dfDeletingRecords}),
         false,
         false,
         0,
         {},
         true,
         false},
        {"print alone", funcs({dfPrintingReport}), false, false, 0, {"D&rukuj"}, true, false},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TDbEditorPlan plan = planDbEditor(c.funcs, c.primaryKey, c.history, c.userButtons);
        EXPECT_EQ(visibleCaptions(plan), c.visible);
        EXPECT_EQ(plan.buttonBarVisible, c.bar);
        EXPECT_EQ(plan.bottomStripVisible, c.strip);
        EXPECT_EQ(plan.viewPanelVisible, c.strip);
        EXPECT_EQ(plan.enabled, plan.visible) << "without rights every visible button is enabled";
    }
}

// The view panel's functions are a small bit mask of their own: saving gives 1, deleting gives 2,
// and both together give 3.
TEST(DbEditorPlan, ContextMenuAndViewPanelFunctions) {
    EXPECT_TRUE(planDbEditor(funcs({dfContextMenu}), true, false, 0).contextMenu);
    EXPECT_FALSE(planDbEditor(funcs({dfAddingRecords}), true, false, 0).contextMenu);
    EXPECT_EQ(planDbEditor(funcs({dfSavingViews}), true, false, 0).viewPanelFunctions, 1);
    EXPECT_EQ(planDbEditor(funcs({dfDeletingViews}), true, false, 0).viewPanelFunctions, 2);
    EXPECT_EQ(planDbEditor(kAllDbEditorFuncs, true, false, 0).viewPanelFunctions, 3);
}

TEST(DbEditorPlan, RightsEnableOnlyVisibleButtonsTheUserMayUse) {
    // Planned without a primary key, so Delete and Edit are already hidden. The check below
    // refuses only the print object, which means that these two can end up disabled only because
    // they are invisible.
    TDbEditorPlan plan = planDbEditor(kAllDbEditorFuncs, false, true, 0);
    std::vector<std::string> asked;
    // The object name asked about is the window name followed by the button's suffix, here "Okno"
    // + "_Drukuj".
    applyDbEditorAccess(plan, "Okno", [&asked](const std::string& object) {
        asked.push_back(object);
        return object != "Okno_Drukuj";
    });
    EXPECT_TRUE(plan.enabled[dbbAdd]);
    EXPECT_TRUE(plan.enabled[dbbHistory]);
    EXPECT_FALSE(plan.enabled[dbbPrint]);
    EXPECT_FALSE(plan.enabled[dbbDelete]) << "hidden without a primary key";
    EXPECT_FALSE(plan.enabled[dbbEdit]);
    EXPECT_TRUE(plan.visible[dbbPrint]) << "rights change enabling, never visibility";

    // An empty check is applied to the same plan, in which Add and History were just enabled.
    // Expecting all false shows that the call also clears flags left by an earlier one.
    applyDbEditorAccess(plan, "Okno", TAccessCheck());
    EXPECT_EQ(plan.enabled, (std::array<bool, kDbEditorButtonCount>{}))
        << "no access manager to ask: no access";
}

TEST(DbEditorRights, ProtectedObjectsWithoutKeyLeaveOutDeleteAndEdit) {
    // Turns the protected buttons into their object suffixes, keeping the order protectedButtons
    // returns them in. The suffixes are the captions without the "&" accelerator mark, so "Eksport
    // / &Import" becomes "_Eksport / Import".
    auto suffixes = [](TASDbEditorFuncs f, bool key, bool history) {
        std::vector<std::string> result;
        for (TDbEditorButton b : protectedButtons(f, key, history))
            result.push_back(dbEditorButtons()[b].objectSuffix);
        return result;
    };
    EXPECT_EQ(suffixes(kAllDbEditorFuncs, true, true),
              (std::vector<std::string>{"_Dodaj", "_Usuń", "_Edycja", "_Filtry",
                                        "_Eksport / Import", "_Historia", "_Drukuj"}));
    EXPECT_EQ(suffixes(kAllDbEditorFuncs, false, false),
              (std::vector<std::string>{"_Dodaj", "_Filtry", "_Eksport / Import", "_Drukuj"}));
    EXPECT_EQ(suffixes(funcs({dfSelectingView}), true, false), std::vector<std::string>{});
}

TEST(DbEditorHistory, HistoryWindowOffersNoChangesAndNoMoreThanItsParent) {
    struct Case {
        const char* name;
        TASDbEditorFuncs parent;
        TASDbEditorFuncs history;
        TASDbEditorFuncs expected;
    };
    const TASDbEditorFuncs noChanges =
        kAllDbEditorFuncs & ~funcs({dfAddingRecords, dfDeletingRecords, dfEditingRecords});
    // Adding, deleting and editing drop out whatever either side has. Filtering and the view
    // functions need both the parent and the history set, while the context menu and export depend
    // on the history set alone: in the second and third cases the menu survives although the
    // parent lacks it, and in the last one the parent's menu and export don't bring them back.
    const std::vector<Case> cases = {
        {"parent offers everything", kAllDbEditorFuncs, kAllDbEditorFuncs, noChanges},
        {"parent without filter, print and views", funcs({dfAddingRecords, dfExportingData}),
         kAllDbEditorFuncs, funcs({dfContextMenu, dfExportingData})},
        {"parent with views but no saving",
         funcs({dfSelectingView, dfDeletingViews, dfFilteringRecords}), kAllDbEditorFuncs,
         funcs({dfContextMenu, dfExportingData, dfSelectingView, dfDeletingViews,
                dfFilteringRecords})},
        {"history's own menu and export stay off", kAllDbEditorFuncs,
         funcs({dfFilteringRecords, dfAddingRecords}), funcs({dfFilteringRecords})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDbEditorPlan parent = planDbEditor(c.parent, true, true, 0);
        EXPECT_EQ(historyFunctions(c.history, parent), c.expected);
    }
}

// A bound is accepted only if a double holds it exactly. 16777217 is 2^24 + 1, which a float would
// round to 16777216 but a double keeps. 9007199254740993 is 2^53 + 1, which a double can't hold,
// so the answer is nullopt and not a neighbouring key.
TEST(DbEditorHistory, KeyBoundsAreWholeNumbersKeptExactly) {
    EXPECT_EQ(historyKeyBound("42"), 42.0);
    EXPECT_EQ(historyKeyBound("-7"), -7.0);
    EXPECT_EQ(historyKeyBound("16777217"), 16777217.0) << "beyond a float's exact range";
    EXPECT_NE(static_cast<double>(static_cast<float>(16777217)), 16777217.0);
    EXPECT_EQ(historyKeyBound("9007199254740993"), std::nullopt);
    for (const char* text : {"", "abc", "1.5", "12x", " "}) {
        EXPECT_EQ(historyKeyBound(text), std::nullopt) << text;
    }
}

TEST(DbEditorStrip, TodayIsTheServerDateInThePolishForm) {
    EXPECT_EQ(todayText(TDateTime::fromDate(2026, 3, 7)), "dzisiaj: 07.03.2026");
}

TEST(DbEditorRecordPage, RecordNumberCountsFromOne) {
    EXPECT_EQ(recordTitle(0), "Rekord Nr 1");
    EXPECT_EQ(recordTitle(41), "Rekord Nr 42");
}

TEST(DbEditorRecordPage, ValuesPrintByTheirType) {
    struct Case {
        TFieldType type;
        bool isNull;
        double number;
        const char* text;
        const char* expected;
    };
    // Only ftFloat is formatted from the number: a no-break space between thousands, a decimal
    // comma and two places, with -0.004 rounding to a zero that has no minus sign. The other types
    // print the text they were given, so the currency keeps its point, and null gives an empty
    // string.
    const std::vector<Case> cases = {
        {ftFloat, false, 1234.5, "1234.5", "1\u00a0234,50"},
        {ftFloat, false, -0.004, "-0.004", "0,00"},
        {ftCurrency, false, 1234.5, "1234.50", "1234.50"},
        {ftInteger, false, 1234, "1234", "1234"},
        {ftString, false, 0, "Biurko", "Biurko"},
        {ftFloat, true, 0, "", ""},
        {ftString, true, 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordValueText(c.type, c.isNull, c.number, c.text), c.expected) << c.text;
    }
}

TEST(DbEditorRecordPage, NamesValuesAndTitleAreEscapedButTheHeaderIsNot) {
    const std::string page = recordPageHtml("<p>Firma & Syn</p>\r\n", "Tytuł <i>\"x\"</i>",
                                            {{"Nazwa", "<b>x</b>"}, {"A&B", "1 < 2"}});
    EXPECT_NE(page.find("<td>Nazwa</td><td align=\"right\">&lt;b&gt;x&lt;/b&gt;</td>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<td>A&amp;B</td><td align=\"right\">1 &lt; 2</td>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Tytuł &lt;i&gt;&quot;x&quot;&lt;/i&gt;</h1>"), std::string::npos);
    EXPECT_EQ(page.find("<b>x</b>"), std::string::npos);
    // rfind with position 0 can match only at the start, so this checks that the page begins with
    // the style, then the header unescaped, then the title.
    EXPECT_EQ(page.rfind(recordPageStyle() + "<p>Firma & Syn</p>\r\n<center><h1>", 0), 0U);
    // 17 is the length of "</table></center>", so nothing may follow the closing tags.
    EXPECT_EQ(page.substr(page.size() - 17), "</table></center>");
}

TEST(DbEditorRecordPage, StyleElementSeparatesItsPartsWithTabs) {
    EXPECT_EQ(recordPageStyle(),
              "<style>\ttable\t{\t\tborder-collapse: collapse;\t}\ttd\t{\t\tborder-style: solid;"
              "\t\tborder-width: 0.5pt;\t\tborder-color: #000000;\t\tpadding: 0.2pt\t}</style>");
}

TEST(DbEditorReportHeader, LinesEndWithCrLfAndAMissingFileIsNone) {
    TemporaryFolder folder;
    const std::string path = (folder / "ReportHeader.txt").string();
    {
        // Binary mode keeps the line ends as written, so the file really mixes a bare LF, a CRLF
        // and a last line with no end. The enclosing block closes the stream, which flushes the
        // text before it is read back.
        std::ofstream out(path, std::ios::binary);
        out << "<p>Jednostka</p>\n<hr>\r\nostatnia";
    }
    EXPECT_EQ(readReportHeader(path), "<p>Jednostka</p>\r\n<hr>\r\nostatnia\r\n");
    EXPECT_EQ(readReportHeader((folder / "brak.txt").string()), std::nullopt);
}

TEST(DbEditorTablePrint, HeaderAndMaskedTriplesEndWithNulls) {
    // Two of the three columns are masked. Only those become "masked" triples, in column order,
    // and union_order comes after them.
    ISqlProducer producer;
    addUnit(producer.Units(), "Nazwa", "\"Nazwa\"", ftString);
    addUnit(producer.Units(), "Cena", "\"Cena\"", ftFloat).Masked = true;
    addUnit(producer.Units(), "Id", "\"Id\"", ftInteger).Masked = true;
    const TTablePrintArguments arguments("<h2>Nagłówek</h2>\r\n", producer);

    EXPECT_EQ(arguments.constantTexts(),
              (std::vector<std::array<std::string, 2>>{{"HEADER", "<h2>Nagłówek</h2>\r\n"}}));
    EXPECT_EQ(arguments.arrayConstantTexts(),
              (std::vector<std::array<std::string, 3>>{
                  {"masked", "Cena", "1"}, {"masked", "Id", "1"}, {"masked", "union_order", "1"}}));
    const tavelon_report_constant* constants = arguments.constants();
    // The C arrays carry no length, so a reader stops at the entry of nulls: index 1 after the
    // single header, index 3 after the three triples.
    EXPECT_EQ(constants[1].name, nullptr);
    EXPECT_EQ(constants[1].value, nullptr);
    const tavelon_report_array_constant* arrays = arguments.arrayConstants();
    EXPECT_EQ(arrays[3].array, nullptr);
    EXPECT_EQ(arrays[3].key, nullptr);
    EXPECT_EQ(arrays[3].value, nullptr);
    EXPECT_STREQ(arrays[0].key, "Cena");
}

TEST(DbEditorTablePrint, UnionOrderIsListedWithoutMaskedColumns) {
    // Built from a list of masked names instead of a producer. Even an empty list leaves the
    // union_order triple.
    const TTablePrintArguments arguments("", std::vector<std::string>{});
    EXPECT_EQ(arguments.arrayConstantTexts(),
              (std::vector<std::array<std::string, 3>>{{"masked", "union_order", "1"}}));
}

} // namespace
