#include "main/register/tavelon_app.h"

namespace tavelon::assets {

bool TavelonApp::OnExceptionInMainLoop() {
    if (!onException)
        return wxApp::OnExceptionInMainLoop();
    try {
        throw;
    } catch (const std::exception& exception) {
        onException(exception);
        return true;
    } catch (...) {
        // Not ours: the toolkit ends the loop with it.
        return wxApp::OnExceptionInMainLoop();
    }
}

} // namespace tavelon::assets
