#pragma once

// Reading the item base the send gives the collector: the items of the main program's view in
// its order with the fields of each, in one statement the server joins where it can, read by
// the fastest of the ways that view allows.

#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class Database;

namespace sending {

class SentItems;

// The view's items in its order, repetitions kept, into items; a row without an item (a totals
// row) is passed over. Where the server takes the view as a derived table (it keeps the view's
// order), one statement numbers its rows and joins the items' fields to them, or, for a view of
// most of the register, its items and the whole register are read apart and each register row
// is put in the view's places; otherwise the view runs as it is and the fields follow in a
// second read. sent: the sent columns of the asset table (an empty name for a field it lacks);
// foldRows: on PostgreSQL, each row's fields folded by the server into one text where their
// types allow. False with the failure logged.
bool readItemBase(Database& database, const wxString& viewSql, const std::vector<wxString>& sent,
                  bool foldRows, SentItems& items);

} // namespace sending

} // namespace tavelon::ui
