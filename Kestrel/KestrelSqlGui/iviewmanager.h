#pragma once

// Saved views of the grid views (IViewManager): per table, named records of a producer's units,
// their filters and its totals row, kept in the settings table "_VIEWS" one section per view
// ("table#view"). Views whose names begin with "#" are the program's own and hidden; every
// other view is a protected object "view_" + table + "__" + view. At most one manager exists,
// reached through the link ViewManager.

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/grid_expression.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// The pieces a column's SQL text is stored in: shared with the dialog library.
using platform::storedSqlPieces;

class IViewManager : public TComponent {
public:
    // Raises Exception "Only one View Manager can exist." when ViewManager points at one.
    explicit IViewManager(TComponent* owner = nullptr);
    ~IViewManager() override;

    ILinkServ<IViewManager>& linkServ() { return linkServ_; }

    // Handler of a registered producer's AfterTableDefUpdate: lists the views and loads the
    // first.
    virtual void tableDefUpdate(TObject* sender);
    virtual void registerProducer(ISqlProducer* producer);
    virtual void unregisterProducer(ISqlProducer* producer);
    // The visible views of the table that the user may use, in the store's order.
    virtual std::unique_ptr<TStringList> views(const std::string& table);
    virtual std::string currentView(const std::string& table);
    // Makes the view current and, for a name other than "", loads it into the table's
    // producer. A view without a record leaves the producer as it is and no view current.
    virtual void loadView(const std::string& table, const std::string& view);
    // loadView as the refresh button does it: the view's record read again (another user may
    // have saved it anew), the rows shown brought up to date by what changed while its
    // statement stays (ISqlProducer::refreshChanged), else read whole.
    void refreshView(const std::string& table, const std::string& view);
    // Stores the table's producer under the name, in one transaction: false, with the old
    // record kept and the user told, when it could not be written.
    bool saveView(const std::string& table, const std::string& view);
    void removeCurrentView(const std::string& table);
    void updateViews(const std::string& table);
    // Whether the store holds a record of that view, visible to the user or not.
    bool viewExists(const std::string& table, const std::string& view);

    static std::string section(const std::string& table, const std::string& view);
    static std::string accessObject(const std::string& table, const std::string& view);

    signal_1<std::string> AfterUpdateViews;
    signal_1<std::string> AfterLoadView;
    signal_1<std::string> AfterChangeView;
    signal BeforeDestroy;

private:
    void registerViewAccess(const std::string& table, const std::string& view);
    void producerBeforeUpdate(TObject* sender);
    void rightsChanged();
    ISqlProducer* producerOf(const std::string& table) const;
    void writeView(const std::string& section, ISqlProducer& producer);
    // loadView; just saved, the view's record is the one the save sent, and the producer's
    // rows are not read again when its statement stays what they were read by.
    // refreshed: the rows are brought up to date rather than read whole (refreshView).
    void applyView(const std::string& table, const std::string& view, bool justSaved,
                   bool refreshed = false);
    void readUnit(const std::string& section, int position, ISqlProducer& producer,
                  std::vector<std::string>& refused);
    // The sections of the views' table: read once and kept, the manager's own saves and
    // removals put in, until a further window is registered (which reads them again, so that
    // it lists what other users saved meanwhile).
    const std::vector<std::string>& storedSections();

    ILinkServ<IViewManager> linkServ_;
    std::unique_ptr<ITableIni> store_;
    std::map<std::string, ISqlProducer*> producers_;
    std::map<std::string, std::string> current_;
    bool rightsConnected_ = false;
    std::vector<std::string> sections_;
    bool sectionsKept_ = false;
    int windowsRegistered_ = 0;
};

// The single view manager, or none.
extern ILink<IViewManager> ViewManager;

} // namespace tavelon::kestrel
