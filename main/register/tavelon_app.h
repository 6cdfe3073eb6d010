#pragma once

// The program's application object: exceptions that reach its event loop go to the handler the
// main module installs, and the program goes on.

#include <wx/app.h>

#include <exception>
#include <functional>

namespace tavelon::assets {

class TavelonApp : public wxApp {
public:
    bool OnInit() override { return true; }
    bool OnExceptionInMainLoop() override;

    // Shows an exception of the event loop; empty: the toolkit's own handling.
    std::function<void(const std::exception&)> onException;
};

} // namespace tavelon::assets
