// What the asset forms refuse at OK, without a window or a server: the parameters a chosen
// depreciation method needs, amounts that cannot be negative, and a new item joining the set
// of an inventory number another item holds.

#include "main/register/asset_form_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace tavelon::assets;
using tavelon::kestrel::TASValue;
using tavelon::kestrel::TPropertyRefusal;

namespace {

// A form's fields: a number, a text, or an empty field (nullopt); absent names are no field.
class Form {
public:
    Form& number(const std::string& column, double value) {
        slot(column).setFloat(value);
        return *this;
    }
    Form& text(const std::string& column, const std::string& value) {
        slot(column).setString(value);
        return *this;
    }
    Form& empty(const std::string& column) {
        slot(column).clear();
        return *this;
    }
    FormValueOf valueOf() const {
        return [this](std::string_view column) -> const TASValue* {
            const auto found = values_.find(std::string(column));
            return found == values_.end() ? nullptr : found->second.get();
        };
    }

private:
    TASValue& slot(const std::string& column) {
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

TEST(DepreciationParameters, AMethodsNeedsAreRefusedAtTheirField) {
    struct Case {
        const char* what;
        Form form;
        std::string unit; // "" when the form passes
        std::string start;
    };
    const std::string linearRate =
        "Metoda „liniowa” wymaga stawki rocznej od 0,01 do 100 (%): wpisz ją w polu „Stawka”.";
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
        EXPECT_EQ(refusal.refused(), !c.unit.empty());
        if (!c.start.empty()) {
            EXPECT_EQ(refusal.message, c.start);
        }
    }
}

// The purchase writes a low-value item off at once, whatever method was chosen.
TEST(DepreciationParameters, ALowValueItemOfThePurchaseNeedsNoRate) {
    const Form form = filled("liniowa").text("Kategoria", "przedmioty niskocenne").empty("Stawka");
    EXPECT_FALSE(
        depreciationParametersRefusal(form.valueOf(), {"przedmioty niskocenne"}).refused());
    EXPECT_EQ(depreciationParametersRefusal(form.valueOf()).unit, "Stawka");
}

TEST(DepreciationParameters, AmountsRatesAndCoefficientsAreNeverNegative) {
    for (const char* column :
         {"Wartosc Poczatkowa", "Stawka", "Wspolczynnik Degr", "Kwota amortyzacji", "Limit Kosztow",
          "Wartosc Pocz. Bil.", "Stawka Bil.", "Kwota amortyzacji bil.", "Umorzenie Narast",
          "Umorzenie Narast Bil."})
        EXPECT_TRUE(holdsNoNegative(column)) << column;
    for (const char* column : {"ID Przedmiotu", "Nr Dokumentu", "Nazwa", "Data Nabycia"})
        EXPECT_FALSE(holdsNoNegative(column)) << column;
}

TEST(InventoryNumberSet, ANewItemJoinsASetOnlyWithItsParameters) {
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
    const SetHolder holder{"42", "Agregat", [&](std::string_view column) {
                               const auto found = stored.find(std::string(column));
                               return found == stored.end() ? std::nullopt : found->second;
                           }};
    struct Case {
        const char* what;
        Form form;
        bool balance;
        std::string different;
    };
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
    EXPECT_EQ(setParametersRefusal("ST-1", holder, "Stawka"),
              "Numer inwentarzowy „ST-1” ma już przedmiot „Agregat” (ID 42).\nPrzedmioty o jednym "
              "numerze tworzą zestaw i muszą mieć te same parametry amortyzacji, a wartość w polu "
              "„Stawka” jest inna.\nWpisz inny numer inwentarzowy albo parametry zestawu.");
    EXPECT_EQ(joinSetQuestion("ST-1", holder, 3),
              "Numer inwentarzowy „ST-1” ma już przedmiot „Agregat” (ID 42) i 2 inne.\nPrzedmioty "
              "o jednym numerze tworzą zestaw.\nCzy wrócić do formularza, aby poprawić numer?\n"
              "(„Nie” dodaje nowy przedmiot do tego zestawu.)");
}
