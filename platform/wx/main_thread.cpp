/*
 * Steps go through the application object's queue, so on the window thread post returns before its
 * step runs.
 */
#include "platform/wx/main_thread.h"

#include <wx/app.h>
#include <wx/log.h>

#include <utility>

namespace tavelon::platform {

void AppMainThread::post(std::function<void()> step) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) {
        wxLogGeneric(wxLOG_Debug, "No application object: a step for the window thread is dropped");
        return;
    }
    // Queuing an event is safe from any thread.
    app->CallAfter(std::move(step));
}

MainThread& appMainThread() {
    static AppMainThread application;
    // Looked up at each call, so a reference kept from before misses a poster installed later.
    return InstalledService<MainThread>::currentOr(application);
}

} // namespace tavelon::platform
