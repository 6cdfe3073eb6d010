#pragma once

// Saved views of the library's grid views: a producer's whole column set and totals-row switch
// stored under a name in the settings table "_VIEWS", one section "group#view" per view, the
// group being the producer's table name. Views whose names begin with "#" are hidden: stored
// and applied by name, never listed nor remembered as active. Sections the main program wrote
// (its columns carry "FilterAsParam" keys and its own type numbers) are neither listed nor
// applied here. The first manager made is the process-wide one.

#include "ui/core/global_object.h"
#include "ui/core/signals.h"

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

#include <map>
#include <memory>

namespace tavelon::ui {

class Database;
class SqlProducer;
class TableIni;

class ViewManager : public wxObject, public GlobalObject<ViewManager> {
public:
    // Over the library's global Database; a manager without one stores and lists nothing.
    ViewManager();
    // Over that connection (tests, and a caller with a connection of its own).
    explicit ViewManager(Database& database);
    // Emits destroyed first.
    ~ViewManager() override;

    ViewManager(const ViewManager&) = delete;
    ViewManager& operator=(const ViewManager&) = delete;

    // The process-wide manager: made over the library's global Database when there is none.
    // Owned here until destroyGlobal(), which the library's stop calls before it closes the
    // database.
    static ViewManager& ensureGlobal();
    static void destroyGlobal();

    // Longest section name and longest value the store holds.
    static constexpr int kSectionLength = 50;
    static constexpr int kValueLength = 64;
    // Longest view name the save dialog takes.
    static constexpr int kNameLength = 30;

    void setViewsGroup(SqlProducer* producer, const wxString& group);
    // The group set for the producer, else its table's name.
    wxString viewsGroup(SqlProducer* producer) const;
    // The producer's active view; "" when it has none.
    wxString currentView(SqlProducer* producer) const;
    // The visible views of the producer's group, in the store's order.
    wxArrayString views(SqlProducer* producer);
    // Whether the store holds a section for that name in the producer's group, listed or not.
    bool viewExists(SqlProducer* producer, const wxString& name);

    // Applies the named view and makes it the active one ("" only clears the active view);
    // then emits activeViewChanged. A name without a stored view, or one the main program
    // wrote, leaves the producer's columns as they are and no view active.
    void setCurrentView(SqlProducer* producer, const wxString& name);
    // setCurrentView as the refresh button does it: the view read again (another user may have
    // saved it anew), the rows shown brought up to date by what changed while its statement
    // stays (SqlProducer::refreshChanged), else read whole.
    void refreshView(SqlProducer* producer, const wxString& name);
    // Stores the producer's columns under the name, replacing a view of that name, in one
    // transaction; then, for a visible view, emits viewsUpdated and applies it. False, with
    // the old view kept, nothing applied and the reason logged, when it cannot be stored.
    bool saveView(SqlProducer* producer, const wxString& name);
    // Deletes the active view, then updateViews. Nothing without an active view.
    void removeCurrentView(SqlProducer* producer);
    // Emits viewsUpdated, then applies the first listed view, or clears the active view.
    void updateViews(SqlProducer* producer);
    // updateViews for a producer whose table definition changed; other objects are ignored.
    void tableDefUpdate(wxObject* object);

    // Why the save dialog refuses a typed name ("/" inside, "#" first, or the name of a
    // section the list does not show); "" when it may be saved.
    wxString saveNameProblem(SqlProducer* producer, const wxString& name);

    // Emitted with a producer whose list of views may have changed.
    signal_1<SqlProducer*> viewsUpdated;
    // Emitted with a producer whose active view was set.
    signal_1<SqlProducer*> activeViewChanged;
    // Emitted at the start of the destructor.
    signal destroyed;

    struct Implementation;

private:
    // Reads the view into the producer and runs it; false, columns untouched, when nothing
    // was applied.
    // setCurrentView; just saved, the view is the one the save sent, and the producer's rows
    // are not read again when its statement stays what they were read by.
    // refreshed: the rows are brought up to date rather than read whole (refreshView).
    void activate(SqlProducer* producer, const wxString& name, bool justSaved,
                  bool refreshed = false);
    bool applyView(SqlProducer* producer, const wxString& name, bool justSaved, bool refreshed);
    // Why the producer's view cannot be stored under the name; "" when it can.
    wxString storeProblem(SqlProducer* producer, const wxString& name) const;
    // A producer's entries go with it: another made at its address starts without them.
    void follow(SqlProducer* producer);
    void producerDestroyed(SqlProducer* producer);

    std::unique_ptr<Implementation> d_;
};

} // namespace tavelon::ui
