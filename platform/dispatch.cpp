#include "platform/dispatch.h"

#include "platform/prompter.h"

#include <cstdio>
#include <string>

namespace tavelon::platform {

namespace {

// Where nothing runs a window thread's queue: a step posted would never run.
class NoMainThread : public MainThread {
public:
    void post(std::function<void()>) override {
        std::fputs("tavelon: no window thread installed: a step posted to it is dropped\n", stderr);
    }
};

} // namespace

namespace dispatch {

void reportFailure(std::exception_ptr error) {
    std::string detail = "nieznany błąd";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
    }
    const std::string text = "Praca wykonywana w tle nie została dokończona.\n\n" + detail;
    try {
        Prompter::current().message(MessageKind::Error, "Tavelon", text);
    } catch (...) {
        // A box that cannot be shown: the text is not lost, and nothing reaches the event loop.
        std::fprintf(stderr, "tavelon: %s\n", text.c_str());
    }
}

} // namespace dispatch

MainThread& MainThread::current() {
    static NoMainThread none;
    return InstalledService<MainThread>::currentOr(none);
}

} // namespace tavelon::platform
