/*
 * Holds the grid's context menu as a fixed table and works out what one pop-up shows from the
 * selected columns and a few settings. The result is plain data: sets of item names that refer to
 * the table, so a name must be spelled the same in both functions. Sub-items are made visible
 * first; later steps add top-level items and take some sub-items away again.
 */
#include "Kestrel/KestrelSqlGui/gridmenustate.h"

namespace tavelon::kestrel {

// Each parent stands before its sub-items, so one pass over the list can build the menu. The list
// is built on the first call and the reference stays valid afterwards.
const std::vector<TGridMenuItem>& gridMenuItems() {
    static const std::vector<TGridMenuItem> items = {
        {"mnuTitle", "Tytuł", nullptr},
        {"mnuTitleSep", "-", nullptr},
        {"mnuAddCol", "&Dodaj Kolumnę", nullptr},
        {"mnuAddNativeCol", "Z &Bazy Danych", "mnuAddCol"},
        {"mnuAddString", "Stały &Napis", "mnuAddCol"},
        {"mnuAddCount", "Kolumna &Zliczająca", "mnuAddCol"},
        {"mnuShowMasked", "P&okaż Zamaskowane Kolumny", nullptr},
        {"mnuTotalsRow", "Wiersz Podsumowujący", nullptr},
        {"mnuAppearance", "&Wygląd Tabeli", nullptr},
        {"mnuStdApp", "&Tradycyjny (Bez Dodatkowych Efektów)", "mnuAppearance"},
        {"mnu3DApp", "&Nowoczesny (Z Efektami 3D)", "mnuAppearance"},
        {"mnuSep2", "-", nullptr},
        {"mnuSort", "&Sortowanie", nullptr},
        {"mnuSortNone", "&Bez Sortowania", "mnuSort"},
        {"mnuSortAscending", "Sortuj &Rosnąco", "mnuSort"},
        {"mnuSortDescending", "Sortuj &Malejąco", "mnuSort"},
        {"mnuFilterAsParam", "Filtr Jako Parametr Widoku", nullptr},
        {"mnuAgregate", "&Agreguj Kolumnę", nullptr},
        {"mnuSumCol", "&Sumuj (SUM)", "mnuAgregate"},
        {"mnuAvgCol", "&Uśrednij (AVG)", "mnuAgregate"},
        {"mnuMinCol", "Mi&nimalizuj (MIN)", "mnuAgregate"},
        {"mnuMaxCol", "&Maksymalizuj (MAX)", "mnuAgregate"},
        {"mnuFunctions", "Użyj &Funkcji", nullptr},
        {"mnuSubStr", "Część tekstu (podciąg)", "mnuFunctions"},
        {"mnuMask", "&Maskuj Zaznaczone Kolumny/Kolumnę", nullptr},
        {"mnuShow", "Po&każ Zaznaczone Kolumny/Kolumnę", nullptr},
        {"mnuRename", "Zmień &Nazwę...", nullptr},
        {"mnuViewSql", "&Źródło SQL Kolumny", nullptr},
        {"mnuLink", "&Połącz Zaznaczone Kolumny", nullptr},
        {"mnuPlusLink", "Liczby Operatorem &+", "mnuLink"},
        {"mnuMinusLink", "Liczby Operatorem &-", "mnuLink"},
        {"mnuMulLink", "Liczby Operatorem &*", "mnuLink"},
        {"mnuDivLink", "Liczby Operatorem &/", "mnuLink"},
        {"mnuStringLink", "Napisy Operatorem &||", "mnuLink"},
        {"mnuDelSep", "-", nullptr},
        {"mnuDelCol", "&Usuń Zaznaczone Kolumny/Kolumnę", nullptr},
    };
    return items;
}

TGridMenuState gridMenuState(const TGridMenuInput& input) {
    TGridMenuState state;
    const std::size_t n = input.selected.size();
    // The last selected column, or null when nothing is selected.
    const TSqlUnitDef* u = n > 0 ? input.selected.back().unit : nullptr;
    // A mixed selection sets both someMasked and someShown, so hiding and showing are offered
    // together. For an empty selection allNumeric stays true, which has no effect because linking
    // needs two columns.
    bool allNumeric = true;
    bool someMasked = false;
    bool someShown = false;
    bool someAggregate = false;
    for (const TSelectedColumn& column : input.selected) {
        allNumeric = allNumeric && column.unit->number();
        someMasked = someMasked || column.unit->Masked;
        someShown = someShown || !column.unit->Masked;
        someAggregate = someAggregate || column.unit->isAgregatingFunc();
    }
    // Three columns give "Zaznaczono Kolumn: 3". With none the text ends in 0, but mnuTitle is
    // then not shown.
    state.title =
        n == 1 ? input.selected.back().displayName : "Zaznaczono Kolumn: " + std::to_string(n);

    // Only ever adds: passing false does not hide a name that is already in the set. Hiding needs
    // an erase, as for the link operators below.
    auto show = [&](const char* name, bool on) {
        if (on)
            state.visible.insert(name);
    };
    auto check = [&](const char* name, bool on) {
        if (on)
            state.checked.insert(name);
    };
    // Sub-items that are always shown appear whenever their parent does.
    for (const TGridMenuItem& item : gridMenuItems())
        if (item.parent)
            state.visible.insert(item.name);

    show("mnuTitle", n > 0);
    show("mnuTitleSep", n > 0);
    show("mnuAddCol", input.adding && input.addAllowed);
    show("mnuShowMasked", true);
    check("mnuShowMasked", input.showMasked);
    show("mnuTotalsRow", true);
    check("mnuTotalsRow", input.totalsRow);
    show("mnuAppearance", true);
    check("mnuStdApp", input.appearance == gaStandard);
    check("mnu3DApp", input.appearance == gaNew3D);
    show("mnuSep2", n > 0);
    show("mnuSort", n == 1);
    show("mnuFilterAsParam", n == 1);
    // Runs for several columns too, with the marks taken from the last one; mnuSort and
    // mnuFilterAsParam are then not shown.
    if (u) {
        check("mnuSortNone", u->SortType == sortNone);
        check("mnuSortAscending", u->SortType == sortAscending);
        check("mnuSortDescending", u->SortType == sortDescending);
        check("mnuFilterAsParam", u->filterAsParam());
    }
    // n == 1 must be tested first: it guarantees that u is not null. A column that is already
    // aggregated is not offered a second aggregate.
    show("mnuAgregate", n == 1 && u->number() && !u->isAgregatingFunc());
    show("mnuFunctions", n == 1);
    show("mnuMask", someShown);
    show("mnuShow", someMasked);
    show("mnuRename", n == 1);
    show("mnuViewSql", n == 1);
    // Linking needs at least two columns and no aggregate among them. For a number and a text
    // column the loop below removes the four arithmetic operators and leaves just mnuStringLink.
    const bool link = n >= 2 && !someAggregate;
    show("mnuLink", link);
    for (const char* name : {"mnuPlusLink", "mnuMinusLink", "mnuMulLink", "mnuDivLink"})
        if (!allNumeric)
            state.visible.erase(name);
    const bool deleteShown = n > 0 && input.deleting;
    show("mnuDelCol", deleteShown);
    // For two aggregated columns link is false, so mnuDelCol appears without its separator.
    show("mnuDelSep", (n == 1 || link) && deleteShown);

    if (input.tableDef) {
        const auto& columns = input.tableDef->columns();
        // The tag counts hidden columns too: of three columns with the middle one hidden, the
        // entries get tags 0 and 2.
        for (int i = 0; i < columns.Count(); ++i)
            if (!columns.Items(i)->hiddenForUser())
                state.addColumnEntries.push_back({columns.Items(i)->DisplayName(), i});
    }
    return state;
}

} // namespace tavelon::kestrel
