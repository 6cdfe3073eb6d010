// The collector communication dialog on a real display: its choices, the device its collector
// type names, and OK running the chosen exchange under the hidden dialog.
#include "ui/stocktaking/collector_exchange_dialog.h"

#include "platform/prompter.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/stocktaking/recording_collector.h"
#include "ui/core/database.h"
#include "ui/windows/progress.h"
#include "ui/stocktaking/cpt720_device.h"
#include "ui/stocktaking/cpt8000_device.h"
#include "ui/stocktaking/file_device.h"

#include <gtest/gtest.h>

#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::Lines;
using tavelon::test::ModalScript;
using tavelon::test::RecordingDevice;

namespace {

wxString u(const char* text) {
    return wxString::FromUTF8(text);
}

// Records every message the prompter receives, with whether the dialog was hidden at that
// moment; the script runs the dialog and would answer a box of the toolkit's that skipped the
// prompter.
class NoticeWatch : public tavelon::platform::RecordingPrompter {
public:
    wxWindow* dialog = nullptr;
    Lines seen;

    void message(tavelon::platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override {
        seen.push_back(text +
                       (dialog && dialog->IsShown() ? " (dialog shown)" : " (dialog hidden)"));
        RecordingPrompter::message(kind, caption, text);
    }
};

// A recording device that also notes, with each item, the progress window then shown.
class WatchingDevice : public RecordingDevice {
public:
    WatchingDevice(Lines& calls, wxWindow*& dialog)
        : RecordingDevice(calls)
        , calls_(calls)
        , dialog_(dialog) {}

    void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                   const wxString& path, const wxString& value) override {
        RecordingDevice::writeItem(code, mark, name, path, value);
        if (whileWriting)
            whileWriting();
        const auto* progress = tavelon::test::shownWindow<wxProgressDialog>();
        calls_.push_back(!progress                          ? "no progress window"
                         : progress->GetParent() == dialog_ ? "progress under the dialog"
                                                            : "progress elsewhere");
    }

    // Run as each item is written, while the exchange lets events through.
    std::function<void()> whileWriting;

private:
    Lines& calls_;
    wxWindow*& dialog_;
};

class CommunicationDialogTest : public tavelon::test::DatabaseTest {
protected:
    // The progress window, installed as the library's start installs it.
    ProgressWindow progressWindow_;
    tavelon::platform::ScopedProgressSink progressInstalled_{progressWindow_};

    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Budynki"});
    }
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("INSERT INTO \"Budynki\" VALUES ('Główny', 'B1')");
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Nazwa\", \"Kategoria\", "
                     "\"Budynek\") VALUES (7, 'Biurko', 'tavelon', 'Główny')");
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        database_.reset();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<CommunicationDialog> dialog(const char* stocktaking) {
        ExchangeRequest request;
        request.transmissionParams = "COM1,9600,N,8,1,Brak";
        request.viewSql = "SELECT * FROM \"Tavelon\"";
        request.stocktakingName = u(stocktaking);
        request.refresh = [this] { calls_.push_back("refresh"); };
        request.showDifferences = [this](const wxString&) { calls_.push_back("differences"); };
        auto device = std::make_unique<WatchingDevice>(calls_, shown_);
        device->whileWriting = [this] {
            if (whileWriting_)
                whileWriting_();
        };
        return std::make_unique<CommunicationDialog>(nullptr, std::move(device), database_.get(),
                                                     std::move(request));
    }

    Lines calls_;
    wxWindow* shown_ = nullptr;
    std::function<void()> whileWriting_;
    std::unique_ptr<Database> database_;
};

TEST_F(CommunicationDialogTest, OffersFourExchangesOnlyWithAStocktaking) {
    const struct {
        const char* stocktaking;
        std::vector<std::string> labels;
        std::size_t preselected;
        ExchangeKind chosen;
    } cases[] = {
        {"",
         {"Odbierz &rezultaty spisu", "Wyślij bazę wstępną &przedmiotów",
          "Wyślij listę dostępnych &lokalizacji"},
         0,
         ExchangeKind::receiveResults},
        {"Spis 2026",
         {"Odbierz &rezultaty spisu", "Wyślij bazę wstępną &przedmiotów",
          "Wyślij listę dostępnych &lokalizacji", "Wyślij listę &komisji"},
         3,
         ExchangeKind::sendCommissions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stocktaking);
        const auto shown = dialog(c.stocktaking);
        EXPECT_EQ(shown->GetTitle(), u("Komunikacja z urządzeniem przenośnym"));
        const auto radios = controlsOf<wxRadioButton>(shown.get());
        ASSERT_EQ(radios.size(), c.labels.size());
        for (std::size_t i = 0; i < radios.size(); ++i) {
            EXPECT_EQ(radios[i]->GetLabel().utf8_string(), c.labels[i]);
            // One group: all are the dialog's own children, the first starting the group.
            EXPECT_EQ(radios[i]->GetParent(), shown.get());
            EXPECT_EQ(radios[i]->HasFlag(wxRB_GROUP), i == 0);
            EXPECT_EQ(radios[i]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
            EXPECT_EQ(radios[i]->GetValue(), i == c.preselected);
        }
        EXPECT_EQ(shown->chosenExchange(), c.chosen);
        // A choice's explanation follows it.
        EXPECT_EQ(controlsOf<wxStaticText>(shown.get()).size(), c.labels.size());
        EXPECT_NE(shown->FindWindow("staticBitmapCtrl"), nullptr);
        radios[1]->SetValue(true);
        EXPECT_EQ(shown->chosenExchange(), ExchangeKind::sendItemBase);
    }
}

TEST_F(CommunicationDialogTest, TheCollectorTypeChoosesTheDeviceWhateverItsLetterCase) {
    const struct {
        const char* type;
        const char* device;
    } cases[] = {
        {"", "file"},          {"CPT-720", "cpt720"},   {"CPT-8000", "cpt8000"},
        {"cpt-720", "cpt720"}, {"Cpt-8000", "cpt8000"}, {"Pliki tekstowe", "file"},
        {"CPT-72", "file"},
    };
    for (const auto& c : cases) {
        CommunicationDialog shown(nullptr, u(c.type), "", "", false, "", nullptr, nullptr);
        MobileDevice* device = &shown.device();
        const char* kind = dynamic_cast<Cpt720Device*>(device)    ? "cpt720"
                           : dynamic_cast<Cpt8000Device*>(device) ? "cpt8000"
                           : dynamic_cast<FileDevice*>(device)    ? "file"
                                                                  : "other";
        EXPECT_STREQ(kind, c.device) << c.type;
    }
}

// OK runs the exchange once under the hidden dialog; a second OK (a double click, Enter pressed
// twice) reaching the dialog while the progress window lets events through neither ends the modal
// loop again nor starts a second exchange inside the first.
TEST_F(CommunicationDialogTest, OkHidesTheDialogAndRunsTheChosenExchangeUnderItOnce) {
    for (const bool pressedAgain : {false, true}) {
        SCOPED_TRACE(pressedAgain ? "OK pressed again meanwhile" : "OK pressed once");
        calls_.clear();
        const auto shown = dialog("");
        shown_ = shown.get();
        int pressed = 0;
        whileWriting_ = [&] {
            if (!pressedAgain)
                return;
            wxWindow* ok = shown->FindWindow(wxID_OK);
            ASSERT_NE(ok, nullptr);
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(press);
            ++pressed;
        };
        NoticeWatch notices;
        notices.dialog = shown.get();
        const tavelon::platform::ScopedPrompter installed(notices);
        ModalScript boxes;
        boxes.add([](wxDialog* window) {
            // The toolkit's late news of the dialog's showing would mark it shown again: it comes
            // before the window manager has placed the dialog.
            EXPECT_TRUE(tavelon::test::waitUntilPlaced(*window));
            controlsOf<wxRadioButton>(window)[1]->SetValue(true);
            clickButton(window, wxID_OK);
        });
        EXPECT_EQ(shown->ShowModal(), wxID_OK);
        EXPECT_FALSE(boxes.timedOut);
        EXPECT_EQ(pressed, pressedAgain ? 1 : 0);
        EXPECT_EQ(calls_, (Lines{"open 1 COM1,9600,N,8,1,Brak", "item 7||Biurko|B1/|",
                                 "progress under the dialog", "close"}));
        EXPECT_EQ(notices.seen, (Lines{"Zakonczono wysyłanie danych. (dialog hidden)"}));
        EXPECT_TRUE(boxes.boxes.empty());
        for (const auto& call : notices.calls())
            EXPECT_EQ(call.kind, tavelon::platform::MessageKind::Information);
        whileWriting_ = nullptr;
    }
}

TEST_F(CommunicationDialogTest, CancelRunsNothingAndCallsNoCallback) {
    const auto shown = dialog("Spis 2026");
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    ModalScript boxes;
    boxes.add([](wxDialog* window) { clickButton(window, wxID_CANCEL); });
    EXPECT_EQ(shown->ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(boxes.timedOut);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(prompter.calls().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
