// The web engine stays loaded once the library has brought it in. Its memory allocator runs a
// thread of its own: a host that unloads the library (the program at its end, test hosts between
// tests) would otherwise unmap the engine's code under that thread, which then crashes the host.

#include <webkit2/webkit2.h>

#include <dlfcn.h>

namespace tavelon::ui {

namespace {

struct WebEnginePin {
    WebEnginePin() {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&webkit_web_view_new), &info) != 0 &&
            info.dli_fname != nullptr)
            ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
};

const WebEnginePin webEnginePin;

} // namespace

} // namespace tavelon::ui
