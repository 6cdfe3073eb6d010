#pragma once

// The About box and start-up splash: one captionless box, the About box while its OK button
// shows, the splash while its status line shows.

#include "platform/wx/dialog_base.h"

#include <wx/bitmap.h>

class wxBoxSizer;
class wxStaticText;

namespace tavelon::ui {

class Button;
class StaticBitmapCtrl;

class AboutDialog : public platform::DialogBase {
public:
    // Builds the whole box, centred on the display whatever the position; does not show it.
    AboutDialog(wxWindow* parent, const wxString& title, const wxString& subtitle,
                const wxString& version, const wxPoint& position = wxDefaultPosition);
    ~AboutDialog() override;

    // None of the setters lays the box out again: every control keeps its place.
    void setCopyright(const wxString& text);
    void setCopyright2(const wxString& text);
    // Keeps the years and shows the copyright line with them.
    void setCopyrightYears(const wxString& years);
    const wxString& copyrightYears() const { return years_; }
    void setStatus(const wxString& text);
    // Shown as given, whatever its height.
    void setPicture(const wxBitmap& picture);

    // Shows the OK button, hides the status line and runs the box modally until OK.
    void executeAbout();
    // Hides the OK button, shows the status line and shows the box; returns at once.
    void openStartup();
    // Hides the box without destroying it.
    void closeStartup();

private:
    StaticBitmapCtrl* picture_ = nullptr;
    wxStaticText* copyrightLine_ = nullptr;
    wxString years_;
    wxStaticText* makerLine_ = nullptr;
    wxStaticText* linkLine_ = nullptr;
    Button* okButton_ = nullptr;
    wxStaticText* statusLine_ = nullptr;
};

} // namespace tavelon::ui
