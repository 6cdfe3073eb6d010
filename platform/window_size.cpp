#include "platform/window_size.h"

#include <algorithm>

namespace tavelon::platform {

Extent sizeForContent(Extent present, Extent needed, Extent workArea) {
    return {std::min(std::max(present.width, needed.width), workArea.width),
            std::min(std::max(present.height, needed.height), workArea.height)};
}

} // namespace tavelon::platform
