// The program's message boxes at their largest, on the screen the walk runs on: a flood of
// errors logged together (a label run over items another user deleted) and one message with a
// long detail from the server. Each box stands within the screen's work area, and its picture,
// read as a user reads it, shows the first and last lines and the count of the rest.

#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "main/register/program_log.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_drawing.h"
#include "tavelon/test/window_look.h"
#include "tavelon/test/window_reading.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/log.h>

#include <string>
#include <vector>

using namespace tavelon::test;
using tavelon::kestrel::TASMessageBoxForm;

namespace {

// The box's picture read by tesseract as lines of text, digits included.
std::string readBox(TASMessageBoxForm& box) {
    const WindowPicture shown = takePicture(box, "message_box", {});
    if (!shown.problem.empty()) {
        ADD_FAILURE() << shown.problem;
        return {};
    }
    const TemporaryFolder work("tavelon-box-reading");
    const std::string picture = (work.path() / "box.png").string();
    if (!readable(shown.image, kReadingScale)
             .SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG)) {
        ADD_FAILURE() << "cannot save " << picture;
        return {};
    }
    const std::string base = (work.path() / "box").string();
    if (runToEnd({"tesseract", picture, base, "-l", "pol", "--psm", "6"}, {"OMP_THREAD_LIMIT=1"}) !=
        0)
        ADD_FAILURE() << "tesseract did not read the box";
    return readFile(base + ".txt");
}

TEST(MessageBoxOnTheScreen, TheLargestBoxesStayWithinTheScreenAndReadWhole) {
    tavelon::kestrel::TASMessageBoxPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    const tavelon::assets::ProgramLog log;
    const NoToolTips noTips;
    struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> read; // what the picture must show
    };
    const Case cases[] = {
        {"3,036 errors of a label run",
         [] {
             for (int i = 1; i <= 3036; ++i)
                 wxLogError(wxString::FromUTF8("Nie znaleziono przedmiotu nr %d."), i);
             wxLog::FlushActive();
         },
         {"przedmiotu nr 1.", "przedmiotu nr 20.", "3016 dalszych komunikatów"}},
        {"a headline and a long detail from the server",
         [] {
             std::string detail = "SZCZEGÓŁY:";
             for (int i = 0; i < 400; ++i)
                 detail += " wiersz" + std::to_string(i);
             tavelon::platform::Prompter::current().message(
                 tavelon::platform::MessageKind::Error, "Tavelon",
                 "Połączenie z bazą danych zostało przerwane.\n\n" + detail);
         },
         {"Połączenie z bazą danych", "SZCZEGÓŁY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxRect frame;
        wxRect screen;
        std::string read;
        WhenShown<TASMessageBoxForm> driver({[&](TASMessageBoxForm& box) {
            frame = placedRect(box);
            EXPECT_TRUE(waitUntilDrawn(box));
            screen = wxDisplay(0u).GetClientArea();
            read = readBox(box);
            clickButton(box.OKButton);
        }});
        c.show();
        EXPECT_EQ(driver.stepsRun(), 1u);
        EXPECT_TRUE(screen.Contains(frame))
            << "box " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height
            << " on " << screen.width << "x" << screen.height;
        for (const std::string& text : c.read)
            EXPECT_NE(read.find(text), std::string::npos) << text << " not read in:\n" << read;
    }
}

} // namespace
