// A program that shows the fatal error box through the prompter the main program installs.
//   fatal_box_child <record file> <text>
// Once the box is up, its text and the captions of its buttons go to the record file and its OK
// button is pressed; the box then ends the program. Exit code 3 means the box returned.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "platform/prompter.h"
#include "tavelon/test/window_controls.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <clocale>
#include <fstream>
#include <string>

namespace {

using tavelon::kestrel::TASMessageBoxForm;

// Once the box is up: its text and button captions recorded, then its OK pressed.
void recordAndPressOk(const std::string& recordFile, TASMessageBoxForm& box) {
    std::ofstream out(recordFile, std::ios::binary);
    out << box.Label->GetLabelText().utf8_string() << '\x1e';
    for (wxButton* button : box.visibleButtons())
        out << button->GetLabel().utf8_string() << '\x1e';
    out.close();
    tavelon::test::clickButton(box.OKButton);
}

class ChildApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc < 3)
        return 2;
    const std::string recordFile = argv[1];
    const std::string text = argv[2];
    wxApp::SetInstance(new ChildApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
        return 2;

    tavelon::kestrel::TASMessageBoxPrompter prompter;
    tavelon::platform::ScopedPrompter use(prompter);
    // The box ends the program; the time-out only keeps a broken box from hanging the run.
    tavelon::test::WhenShown<TASMessageBoxForm> pressOk(
        {[&recordFile](TASMessageBoxForm& box) { recordAndPressOk(recordFile, box); }},
        std::chrono::minutes(2));
    tavelon::kestrel::showFatalErrorBox(text);
    return 3;
}
