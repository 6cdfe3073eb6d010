// The application version that the database structure was prepared for.

#include "platform/prompter.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"
#include "ui/core/text_helpers.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

namespace {
const wxString versionPath = "/Application/Version";
}

// The empty default passed to Read makes a database with no stored version give an empty text, not
// an error.
wxString Database::appVersion() {
    TableIni system(*this, "_SYSTEM");
    return system.Read(versionPath, wxString());
}

// True means the program may go on with this database: the versions match, or the user agreed and
// the new number was stored. The checks run from equal to newer to too old, so the question is
// reached only by a stored version below the running one and not below oldestUpgradable. With
// 1.9.30 running and 1.9.25 as the oldest, a stored 1.9.27 asks, while 1.9.31 and 1.9.24 are
// refused with a logged error.
bool Database::checkAppVersionAndUpdate(const wxString& runningVersion,
                                        const wxString& oldestUpgradable) {
    const wxString storedText = appVersion();
    const Version stored(storedText);
    const Version running(runningVersion);
    // Parsed versions are compared, while the messages below show the texts as they were stored
    // and passed in.
    if (stored == running)
        return true;
    if (stored > running) {
        wxLogError(_("The database structure has been already upgraded to version %s of "
                     "application. You are currently running version %s which is an older "
                     "version. Please upgrade application installed on your workstation."),
                   storedText, runningVersion);
        return false;
    }
    if (stored < Version(oldestUpgradable)) {
        wxLogError(_("The database structure (prepared for version %s of application) is "
                     "incompatible with version %s of application that you are currently "
                     "running and cannot be automatically upgraded. Please contact customer "
                     "support for details."),
                   storedText, runningVersion);
        return false;
    }
    const wxString text = wxString::Format(
        _("The database structure (prepared for version %s of application) will be upgraded "
          "to version %s."),
        storedText, runningVersion);
    const platform::Answer answer = platform::Prompter::current().question(
        platform::MessageKind::Information,
        std::string(_("Upgrading database structure").utf8_str()), std::string(text.utf8_str()),
        platform::ButtonOk | platform::ButtonCancel, platform::Answer::Ok);
    // Nothing has been written yet, so a refusal leaves the stored version as it was and the next
    // check asks again.
    if (answer != platform::Answer::Ok)
        return false;
    TableIni system(*this, "_SYSTEM");
    if (!system.Write(versionPath, runningVersion)) {
        wxLogError(_("Upgrading database structure failed."));
        return false;
    }
    return true;
}

} // namespace tavelon::ui
