#pragma once

// A continuation that belongs to a window: work a window started may end after the user closed
// it, and its result then has nowhere to go.
//
//     task_ = dispatch::async(work).then_on_main(boundTo(this, done), boundTo(this, failed));

#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

#include <utility>

namespace tavelon::platform {

// step, called only while the window still exists; dropped once it is destroyed.
template <class Step>
auto boundTo(wxWindow* window, Step step) {
    return [window = wxWeakRef<wxWindow>(window), step = std::move(step)](auto&&... args) mutable {
        if (window)
            step(std::forward<decltype(args)>(args)...);
    };
}

} // namespace tavelon::platform
