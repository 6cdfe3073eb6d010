// One program's first start on its own: the user manager over the user tables of the database
// named, the administrator logging in without a password as soon as the list is shown. Exits
// with 0 when logged in, 1 when not, 2 when it could not start.

#include "platform/prompter.h"
#include "ui/core/database.h"
#include "ui/users/user_manager.h"
#include "ui/users/user_manager_sql_data_provider.h"

#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// The login window as the administrator answers it.
class AdministratorForm : public tavelon::ui::LoginForm {
public:
    bool execute() override {
        signal_.emit(loginName());
        return true;
    }
    wxString loginName() const override { return "Administrator"; }
    wxString password() const override { return wxString(); }
    void setEmptyPasswordMode() override {}
    tavelon::ui::signal_1<const wxString&>& loginNameSignal() override { return signal_; }

private:
    tavelon::ui::signal_1<const wxString&> signal_;
};

class ChildApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2)
        return 2;
    const wxString connection = wxString::FromUTF8(argv[1]);
    wxApp::SetInstance(new ChildApp());
    int fakeArgc = 1;
    if (!wxEntryStart(fakeArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets\n");
        return 2;
    }
    int result = 2;
    {
        // A refusal is recorded, never shown: nobody is there to close a window.
        tavelon::platform::RecordingPrompter prompter;
        tavelon::platform::ScopedPrompter installed(prompter);
        tavelon::ui::Database database(connection);
        if (database.connect("", "")) {
            tavelon::ui::UserManager manager(
                std::make_unique<tavelon::ui::UserManagerSqlDataProvider>(database));
            manager.setLoginFormFactory([](wxWindow*, const wxArrayString&) {
                return std::make_unique<AdministratorForm>();
            });
            result = manager.loginDialog() ? 0 : 1;
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
