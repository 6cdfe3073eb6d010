// What the asset forms refuse at OK, without a window or a server: the parameters a chosen
// depreciation method needs, amounts that cannot be negative, and a new item joining the set
// of an inventory number another item holds; an operation dated before the asset existed, and
// the dates the user is asked about.

#include "main/register/asset_form_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::assets;
using tavelon::kestrel::TASValue;
using tavelon::kestrel::TPropertyRefusal;

namespace {

// A form's fields: a number, a text, or an empty field (nullopt); absent names are no field.
class Form {
public:
    // Each name has one slot, so a later call replaces an earlier value:
    // filled("liniowa").number("Stawka", 0) holds 0, no longer 10. Returning the form itself lets
    // the calls be chained.
    Form& number(const std::string& column, double value) {
        slot(column).setFloat(value);
        return *this;
    }
    Form& text(const std::string& column, const std::string& value) {
        slot(column).setString(value);
        return *this;
    }
    // A date given as yyyymmdd.
    Form& date(const std::string& column, int day) {
        // 20240301 splits into 20240301 / 10000 = 2024, 202403 % 100 = 3 and 20240301 % 100 = 1.
        slot(column).setDate(
            tavelon::kestrel::TDateTime::fromDate(day / 10000, day / 100 % 100, day % 100));
        return *this;
    }
    Form& empty(const std::string& column) {
        // The slot is created if the name is new and then cleared, so the field exists without a
        // value. That differs from a name never mentioned, for which valueOf() returns a null
        // pointer; the rules under test treat the two differently.
        slot(column).clear();
        return *this;
    }
    // The returned function keeps a pointer to this form and hands out pointers to its values, so
    // the form must outlive every call of it. A temporary such as Form().date(...).valueOf() is
    // good only within the full expression that passes it on.
    FormValueOf valueOf() const {
        return [this](std::string_view column) -> const TASValue* {
            // find() rather than operator[], which would add the name and turn an absent field
            // into an empty one. The map compares std::string keys, hence the conversion from
            // string_view.
            const auto found = values_.find(std::string(column));
            return found == values_.end() ? nullptr : found->second.get();
        };
    }

private:
    // The first mention of a column creates its value and later mentions reuse it. Every setter
    // goes through here, so mentioning a name is what makes it a field of the form.
    TASValue& slot(const std::string& column) {
        // This must be a reference to the map's entry: with a copy of the pointer, a newly made
        // value would be dropped and the map would keep a null one.
        std::shared_ptr<TASValue>& value = values_[column];
        if (!value)
            value = std::make_shared<TASValue>();
        return *value;
    }

    // Values cannot be copied; a copied form shares them.
    std::map<std::string, std::shared_ptr<TASValue>> values_;
};

// A purchase form with every parameter of the tax valuation filled so that it passes.
Form filled(const std::string& method) {
    // Each call builds new values, so a case that changes a field of its own filled() form cannot
    // alter another case, although copies of one form share theirs. The balance fields are left
    // out, so a case that needs them adds them itself.
    Form form;
    form.text("Kategoria", "tavelon")
        .text("Metoda Naliczania", method)
        .number("Stawka", 10)
        .number("Wspolczynnik Degr", 2)
        .number("Kwota amortyzacji", 50)
        .number("Wartosc Poczatkowa", 1200);
    return form;
}

} // namespace

// A case built with filled() starts from a form that passes, so a refusal comes from the fields
// changed after it. Parameters another method needs may be empty: "kwotowa" passes without
// "Stawka".
TEST(DepreciationParameters, AMethodsNeedsAreRefusedAtTheirField) {
    struct Case {
        const char* what;
        Form form;
        // Otherwise the field the refusal points at, which is the empty or out-of-range parameter
        // and not the method.
        std::string unit; // "" when the form passes
        // Compared with the whole message, not just its beginning; "" leaves the message
        // unchecked, and then only the field and the refusal itself count.
        std::string start;
    };
    // Shared by the cases with an unusable rate. An empty field adds the line "Pole jest puste.",
    // while a rate of 0 gets this sentence alone, so the user can tell the two apart.
    const std::string linearRate =
        "Metoda „liniowa” wymaga stawki rocznej od 0,01 do 100 (%): wpisz ją w polu „Stawka”.";
    // Both ends of the rate's range belong to it: 0.01 and 100 pass, 0.009 and 100.5 are refused.
    // When the tax and the balance rate are both empty, the tax field is named.
    const Case cases[] = {
        {"linear with an empty rate", filled("liniowa").empty("Stawka"), "Stawka",
         linearRate + "\nPole jest puste."},
        {"linear at rate 0", filled("liniowa").number("Stawka", 0), "Stawka", linearRate},
        {"linear just below the least rate", filled("liniowa").number("Stawka", 0.009), "Stawka",
         linearRate},
        {"linear at 100,5", filled("liniowa").number("Stawka", 100.5), "Stawka", linearRate},
        {"linear at 0,01", filled("liniowa").number("Stawka", 0.01), "", ""},
        {"linear at 100", filled("liniowa").number("Stawka", 100), "", ""},
        {"30% linear needs the rate of its later years", filled("30%-liniowa").empty("Stawka"),
         "Stawka", ""},
        {"degressive without a coefficient", filled("degresywna").empty("Wspolczynnik Degr"),
         "Wspolczynnik Degr",
         "Metoda „degresywna” wymaga współczynnika degresywnego od 1 do 3: wpisz ją w polu "
         "„Wspolczynnik Degr”.\nPole jest puste."},
        {"degressive with coefficient 3,5", filled("degresywna").number("Wspolczynnik Degr", 3.5),
         "Wspolczynnik Degr", ""},
        {"30% degressive without a rate", filled("30%-degresywna").empty("Stawka"), "Stawka", ""},
        {"amount method with amount 0", filled("kwotowa").number("Kwota amortyzacji", 0),
         "Kwota amortyzacji",
         "Metoda „kwotowa” wymaga miesięcznej kwoty amortyzacji większej od zera: wpisz ją w "
         "polu „Kwota amortyzacji”."},
        {"amount method needs no rate", filled("kwotowa").empty("Stawka"), "", ""},
        {"one-off needs no rate", filled("jednorazowa").empty("Stawka"), "", ""},
        {"no depreciation needs no rate", filled("brak").empty("Stawka"), "", ""},
        {"no method chosen", filled("").empty("Stawka"), "", ""},
        {"a form without the rate field", Form().text("Metoda Naliczania", "liniowa"), "", ""},
        {"the balance valuation's own rate",
         filled("liniowa").text("Metoda Nal. Bil.", "liniowa").empty("Stawka Bil."), "Stawka Bil.",
         ""},
        {"the tax valuation is told first",
         filled("liniowa").empty("Stawka").text("Metoda Nal. Bil.", "liniowa").empty("Stawka Bil."),
         "Stawka", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TPropertyRefusal refusal = depreciationParametersRefusal(c.form.valueOf());
        EXPECT_EQ(refusal.unit, c.unit);
        // Ties the flag to the field name: a refusal without a field, or a field without a
        // refusal, fails here.
        EXPECT_EQ(refusal.refused(), !c.unit.empty());
        if (!c.start.empty()) {
            EXPECT_EQ(refusal.message, c.start);
        }
    }
}

// The purchase writes a low-value item off at once, whatever method was chosen.
TEST(DepreciationParameters, ALowValueItemOfThePurchaseNeedsNoRate) {
    // The same form is judged twice below, and its empty rate would be refused for any other
    // category under "liniowa".
    const Form form = filled("liniowa").text("Kategoria", "przedmioty niskocenne").empty("Stawka");
    EXPECT_FALSE(
        depreciationParametersRefusal(form.valueOf(), {"przedmioty niskocenne"}).refused());
    // Without the list of categories the same form is refused, so the exemption comes from the
    // list the caller passes and not from the category's name alone.
    EXPECT_EQ(depreciationParametersRefusal(form.valueOf()).unit, "Stawka");
}

// The rule is asked by column name alone, with no value, so a column has to be known to it by its
// exact name, balance columns included.
TEST(DepreciationParameters, AmountsRatesAndCoefficientsAreNeverNegative) {
    for (const char* column :
         {"Wartosc Poczatkowa", "Stawka", "Wspolczynnik Degr", "Kwota amortyzacji", "Limit Kosztow",
          "Wartosc Pocz. Bil.", "Stawka Bil.", "Kwota amortyzacji bil.", "Umorzenie Narast",
          "Umorzenie Narast Bil."})
        EXPECT_TRUE(holdsNoNegative(column)) << column;
    // Identifiers, texts and dates stay outside the rule.
    for (const char* column : {"ID Przedmiotu", "Nr Dokumentu", "Nazwa", "Data Nabycia"})
        EXPECT_FALSE(holdsNoNegative(column)) << column;
}

TEST(InventoryNumberSet, ANewItemJoinsASetOnlyWithItsParameters) {
    // Values as the set's existing item holds them: numbers are texts with decimals, and {} is an
    // empty column.
    const std::map<std::string, std::optional<std::string>> stored = {
        {"Metoda Naliczania", "liniowa"},
        {"Stawka", "10.00"},
        {"Wspolczynnik Degr", {}},
        {"Kwota amortyzacji", {}},
        {"Limit Kosztow", "0.00"},
        {"Metoda Nal. Bil.", "brak"},
        {"Stawka Bil.", {}},
        {"Wspolcz. Degr Bil.", {}},
        {"Kwota amortyzacji bil.", {}},
    };
    // The lambda refers to the map above instead of copying it, so the map must live as long as
    // the holder. A column it does not know reads the same as an empty one.
    const SetHolder holder{"42", "Agregat", [&](std::string_view column) {
                               const auto found = stored.find(std::string(column));
                               return found == stored.end() ? std::nullopt : found->second;
                           }};
    struct Case {
        const char* what;
        Form form;
        // Whether the balance parameters are compared too.
        bool balance;
        // The column reported as different, or "" when the form fits the set.
        std::string different;
    };
    // Numbers are compared by value, so 10 equals "10.00" and 0 equals "0.00". Empty equals empty,
    // but 2 against an empty column differs. Fields the form does not have are passed over: a form
    // holding only another method is told about the method and nothing else. "liniowa" against the
    // stored "brak" counts only when the balance flag is true.
    const Case cases[] = {
        {"the same parameters, numbers written otherwise",
         Form()
             .text("Metoda Naliczania", "liniowa")
             .number("Stawka", 10)
             .number("Limit Kosztow", 0),
         false, ""},
        {"another rate", Form().text("Metoda Naliczania", "liniowa").number("Stawka", 20), false,
         "Stawka"},
        {"another method", Form().text("Metoda Naliczania", "degresywna"), false,
         "Metoda Naliczania"},
        {"a coefficient where the set has none", Form().number("Wspolczynnik Degr", 2), false,
         "Wspolczynnik Degr"},
        {"empty where the set has none", Form().empty("Wspolczynnik Degr"), false, ""},
        {"the balance valuation only when the table has it",
         Form().text("Metoda Nal. Bil.", "liniowa"), false, ""},
        {"the balance method", Form().text("Metoda Nal. Bil.", "liniowa"), true,
         "Metoda Nal. Bil."},
        {"the cost limit", Form().number("Limit Kosztow", 1000), false, "Limit Kosztow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(differentSetParameter(c.form.valueOf(), holder, c.balance), c.different);
    }
    // The third argument is the column name as differentSetParameter() returns it, and it goes
    // into the text unchanged.
    EXPECT_EQ(setParametersRefusal("ST-1", holder, "Stawka"),
              "Numer inwentarzowy „ST-1” ma już przedmiot „Agregat” (ID 42).\nPrzedmioty o jednym "
              "numerze tworzą zestaw i muszą mieć te same parametry amortyzacji, a wartość w polu "
              "„Stawka” jest inna.\nWpisz inny numer inwentarzowy albo parametry zestawu.");
    // The count covers all items under the number, the named holder among them: 3 gives "Agregat"
    // and 3 - 1 = 2 others.
    EXPECT_EQ(joinSetQuestion("ST-1", holder, 3),
              "Numer inwentarzowy „ST-1” ma już przedmiot „Agregat” (ID 42) i 2 inne.\nPrzedmioty "
              "o jednym numerze tworzą zestaw.\nCzy wrócić do formularza, aby poprawić numer?\n"
              "(„Nie” dodaje nowy przedmiot do tego zestawu.)");
}

// "Data Danych" before the asset's life is refused at its field, naming the earliest date the
// asset allows: the earlier of its registration and its purchase (as the form holds them, else
// as stored), and never before the operation that took it into the register; a date on or
// after it passes.
TEST(AssetLifeDates, AnOperationDatedBeforeTheAssetIsRefusedNamingTheEarliestDate) {
    struct Case {
        const char* what;
        Form form;
        // In order: registration, purchase, and entry into the register, as yyyymmdd, with 0 for a
        // date that is not there.
        AssetStart stored;
        std::string message; // "" when the form passes
    };
    // The opening shared by the cases dated 20000101; the others spell out their own date.
    const std::string liquidated = "Data „01.01.2000” w polu „Data Danych” jest wcześniejsza niż ";
    // The limit is the earlier of registration and purchase, raised to the entry if that is later.
    // Purchase 20220301 with entry 20240102 gives 20240102, so 20230601 is refused; purchase
    // 20240301 with the same entry stays 20240301. The message names whichever date set the limit.
    // With no date at all, or no "Data Danych" in the form, nothing is refused.
    const Case cases[] = {
        {"before the stored purchase",
         Form().date("Data Danych", 20000101),
         {0, 20240301, 0},
         liquidated + "data nabycia przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten "
                      "przedmiot, to 01.03.2024."},
        {"on the purchase day", Form().date("Data Danych", 20240301), {0, 20240301, 0}, ""},
        {"between registration and purchase: the earlier counts",
         Form().date("Data Danych", 20240215),
         {20240201, 20240301, 0},
         ""},
        {"before the registration, earlier than the purchase",
         Form().date("Data Danych", 20000101),
         {20240201, 20240301, 0},
         liquidated + "data ewidencji przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten "
                      "przedmiot, to 01.02.2024."},
        {"the form's purchase date over the stored one",
         Form().date("Data Danych", 20240101).date("Data Nabycia", 20240310),
         {0, 20230101, 0},
         "Data „01.01.2024” w polu „Data Danych” jest wcześniejsza niż data nabycia "
         "przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten przedmiot, to 10.03.2024."},
        {"no dates stored: its entry",
         Form().date("Data Danych", 20000101),
         {0, 0, 20240102},
         liquidated + "data wpisania przedmiotu do ewidencji.\nNajwcześniejsza data, jaką "
                      "dopuszcza ten przedmiot, to 02.01.2024."},
        {"bought before its entry at the opening balance: the entry counts",
         Form().date("Data Danych", 20230601),
         {0, 20220301, 20240102},
         "Data „01.06.2023” w polu „Data Danych” jest wcześniejsza niż data wpisania "
         "przedmiotu do ewidencji.\nNajwcześniejsza data, jaką dopuszcza ten przedmiot, to "
         "02.01.2024."},
        {"entered before its purchase date: the purchase counts",
         Form().date("Data Danych", 20240201),
         {0, 20240301, 20240102},
         "Data „01.02.2024” w polu „Data Danych” jest wcześniejsza niż data nabycia "
         "przedmiotu.\nNajwcześniejsza data, jaką dopuszcza ten przedmiot, to 01.03.2024."},
        {"a new item without dates", Form().date("Data Danych", 20000101), {}, ""},
        {"no data date in the form", Form().date("Data Nabycia", 20240301), {0, 20250101, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TPropertyRefusal refusal = dataDateRefusal(c.form.valueOf(), c.stored);
        EXPECT_EQ(refusal.message, c.message);
        // The refusal points at "Data Danych" even when the limit comes from another field of the
        // form, such as "Data Nabycia".
        EXPECT_EQ(refusal.unit, c.message.empty() ? "" : "Data Danych");
    }
}

// A date after today in "Data Danych", "Data Nabycia" or "Data Ewidencji", and a use begun
// before the purchase, are asked about in one question that goes back to the first of them.
TEST(AssetLifeDates, FutureDatesAndAUseBeforeThePurchaseAreAskedInOneQuestion) {
    // A fixed day passed in as an argument, so the results do not depend on the clock.
    constexpr int today = 20261218;
    struct Case {
        const char* what;
        Form form;
        AssetStart stored;
        std::string unit; // "" when nothing is asked
        // The expected sentences in the order they are asked, without their line ends; the closing
        // question is added in the loop.
        std::vector<std::string> lines;
    };
    // Both comparisons are strict: a date equal to today passes, and so does a use begun on the
    // purchase day. In the first case 20270615 is after 20261218 in two fields, and the use on
    // 20261201 precedes that purchase, which makes three lines. The purchase date comes from the
    // form if it has one, else from the stored dates.
    const Case cases[] = {
        {"the purchase of the observation",
         Form()
             .date("Data Danych", 20270615)
             .date("Data Nabycia", 20270615)
             .date("Data Rozp Uzytk", 20261201),
         {},
         "Data Danych",
         {"Data „15.06.2027” w polu „Data Danych” jest późniejsza niż dzisiejsza (18.12.2026).",
          "Data „15.06.2027” w polu „Data Nabycia” jest późniejsza niż dzisiejsza (18.12.2026).",
          "Data „01.12.2026” w polu „Data Rozp Uzytk” jest wcześniejsza niż data nabycia "
          "(15.06.2027)."}},
        {"today and earlier pass",
         Form()
             .date("Data Danych", today)
             .date("Data Nabycia", 20261201)
             .date("Data Rozp Uzytk", 20261201),
         {},
         "",
         {}},
        {"an operation dated tomorrow",
         Form().date("Data Danych", 20261219),
         {0, 20240301, 0},
         "Data Danych",
         {"Data „19.12.2026” w polu „Data Danych” jest późniejsza niż dzisiejsza (18.12.2026)."}},
        {"a future registration alone",
         Form().date("Data Ewidencji", 20270101),
         {},
         "Data Ewidencji",
         {"Data „01.01.2027” w polu „Data Ewidencji” jest późniejsza niż dzisiejsza "
          "(18.12.2026)."}},
        {"use before the stored purchase",
         Form().date("Data Rozp Uzytk", 20240201),
         {0, 20240301, 0},
         "Data Rozp Uzytk",
         {"Data „01.02.2024” w polu „Data Rozp Uzytk” jest wcześniejsza niż data nabycia "
          "(01.03.2024)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DateQuestion> asked =
            unusualDatesQuestion(c.form.valueOf(), today, c.stored);
        if (c.unit.empty()) {
            // The text is streamed only when the expectation fails, which is when there is a
            // question to read it from.
            EXPECT_FALSE(asked) << asked->text;
            continue;
        }
        // ASSERT rather than EXPECT: it leaves the test when nothing was asked, so the lines below
        // do not read an empty optional.
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->unit, c.unit);
        std::string text;
        for (const std::string& line : c.lines)
            text += line + "\n";
        // Comparing the whole text also catches an extra line, a lost one or a changed order.
        EXPECT_EQ(asked->text, text + "Czy mimo to zapisać operację z tymi datami?");
    }
    // Without today's date nothing is compared with it.
    EXPECT_FALSE(unusualDatesQuestion(Form().date("Data Danych", 20990101).valueOf(), 0, {}));
}
