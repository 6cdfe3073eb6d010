#pragma once

// A report's page written into a file as it is made, for the report window to read a page at a
// time: a file without a name in the user's private runtime folder, so that nothing of it stays
// behind however the program ends. The window opens it again by its descriptor's path.

#include "platform/file_descriptor.h"

#include <string>
#include <string_view>

namespace tavelon::ui {

class SpooledPage {
public:
    // failed() with error() when the file cannot be made.
    SpooledPage();

    bool failed() const { return error_ != 0; }
    // The reason of the first failure (errno); 0 while none.
    int error() const { return error_; }

    // Appends the bytes; false, with the reason kept, when the system refused some.
    bool write(std::string_view bytes);
    // The path the file opens by while this lives.
    std::string path() const;

private:
    platform::FileDescriptor fd_;
    int error_ = 0;
};

} // namespace tavelon::ui
