// Tool tips under a modal window: put away while it is up, back when it closes; the modal
// window keeps its own, and a message box over a dialog takes the dialog's away too. A tool
// bar's tools, whose tips live on the toolkit's widgets alone, lose theirs too.

#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

using namespace tavelon::platform;
using tavelon::test::WhenShown;

namespace {

wxString tipOf(wxWindow& window) {
    const wxToolTip* tip = window.GetToolTip();
    return tip ? tip->GetTip() : wxString();
}

TEST(ModalToolTips, NoTipUnderAModalWindowWhileItIsUp) {
    const ModalToolTips tips;
    wxFrame frame(nullptr, wxID_ANY, "Rejestr");
    auto* grid = new wxPanel(&frame);
    grid->SetToolTip(wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie"));
    auto* refresh = new wxButton(grid, wxID_ANY, wxString::FromUTF8("Odśwież"));
    refresh->SetToolTip(wxString::FromUTF8("Odśwież widok"));
    frame.Show();
    wxTheApp->SetTopWindow(&frame);
    wxDialog dialog(&frame, wxID_ANY, "Ustawienia");
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetToolTip("Zapisz ustawienia");

    struct Seen {
        wxString grid, refresh, ok;
    };
    const auto look = [&] { return Seen{tipOf(*grid), tipOf(*refresh), tipOf(*ok)}; };
    Seen overDialog;
    Seen overBox;
    Seen backOnDialog;
    tavelon::test::runModal(dialog, [&] {
        overDialog = look();
        WhenShown<wxGenericMessageDialog> box({[&](wxGenericMessageDialog& shown) {
            overBox = look();
            shown.EndModal(wxID_OK);
        }});
        WxPrompter().message(MessageKind::Error, "Tavelon",
                             "Dane przedmiotu zmienił w tym czasie inny użytkownik.");
        backOnDialog = look();
        dialog.EndModal(wxID_OK);
    });
    const Seen after = look();
    wxTheApp->SetTopWindow(nullptr);

    struct Case {
        const char* when;
        Seen seen;
        bool frameTips;
        bool dialogTip;
    };
    const Case cases[] = {
        {"the dialog is up", overDialog, false, true},
        {"a box is over the dialog", overBox, false, false},
        {"the box has closed", backOnDialog, false, true},
        {"the dialog has closed", after, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(c.seen.grid,
                  c.frameTips ? wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie") : "");
        EXPECT_EQ(c.seen.refresh, c.frameTips ? wxString::FromUTF8("Odśwież widok") : "");
        EXPECT_EQ(c.seen.ok, c.dialogTip ? wxString("Zapisz ustawienia") : "");
    }
}

// A window made with the one under it and opened modally over it later (a table's history
// window, made with the table's window) shows its own tips while it is up.
TEST(ModalToolTips, AWindowMadeBeforeAndOpenedOverAModalOneKeepsItsTips) {
    const ModalToolTips tips;
    wxFrame frame(nullptr, wxID_ANY, "Rejestr");
    frame.Show();
    wxTheApp->SetTopWindow(&frame);
    wxDialog table(&frame, wxID_ANY, "Tabela");
    auto* refresh = new wxButton(&table, wxID_ANY, wxString::FromUTF8("Odśwież"));
    refresh->SetToolTip(wxString::FromUTF8("Odśwież widok (F5)"));
    wxDialog history(&table, wxID_ANY, "Historia");
    auto* again = new wxButton(&history, wxID_ANY, wxString::FromUTF8("Odśwież"));
    again->SetToolTip(wxString::FromUTF8("Odśwież widok (F5)"));
    wxString tableTip = "never looked";
    wxString historyTip = "never looked";
    tavelon::test::runModal(table, [&] {
        tavelon::test::runModal(history, [&] {
            tableTip = tipOf(*refresh);
            historyTip = tipOf(*again);
            history.EndModal(wxID_OK);
        });
        table.EndModal(wxID_OK);
    });
    wxTheApp->SetTopWindow(nullptr);
    EXPECT_EQ(tableTip, "");
    EXPECT_EQ(historyTip, wxString::FromUTF8("Odśwież widok (F5)"));
    EXPECT_EQ(tipOf(*again), wxString::FromUTF8("Odśwież widok (F5)"));
}

// The tips the toolkit would show over the widget and everything in it.
void widgetTips(GtkWidget* widget, std::vector<std::string>& tips) {
    if (gtk_widget_get_has_tooltip(widget)) {
        gchar* text = gtk_widget_get_tooltip_text(widget);
        tips.emplace_back(text ? text : "");
        g_free(text);
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer list) {
                widgetTips(child, *static_cast<std::vector<std::string>*>(list));
            },
            &tips);
}

std::vector<std::string> shownTips(wxWindow& window) {
    std::vector<std::string> tips;
    widgetTips(window.GetHandle(), tips);
    return tips;
}

// A table editor's tool bar under its modal import window: none of its tools' tips shows while
// the window is up; all come back when it closes.
TEST(ModalToolTips, AToolBarsTipsGoUnderAModalWindowToo) {
    const ModalToolTips tips;
    wxFrame editor(nullptr, wxID_ANY, "Tabela");
    auto* bar = new wxToolBar(&editor, wxID_ANY);
    bar->AddTool(wxID_ADD, wxString::FromUTF8("Dodaj"), wxArtProvider::GetBitmap(wxART_PLUS),
                 wxString::FromUTF8("Dodaj nowy rekord do tabeli"));
    bar->AddTool(wxID_CONVERT, wxString::FromUTF8("Eksport"),
                 wxArtProvider::GetBitmap(wxART_FILE_SAVE),
                 wxString::FromUTF8("Eksport / import danych"));
    bar->Realize();
    editor.Show();
    const std::vector<std::string> before = shownTips(*bar);
    std::vector<std::string> underImport;
    wxDialog import(&editor, wxID_ANY, "Eksport / import danych");
    tavelon::test::runModal(import, [&] {
        underImport = shownTips(*bar);
        import.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(before,
              (std::vector<std::string>{"Dodaj nowy rekord do tabeli", "Eksport / import danych"}));
    EXPECT_EQ(underImport, std::vector<std::string>{});
    EXPECT_EQ(shownTips(*bar), before);
}

} // namespace
