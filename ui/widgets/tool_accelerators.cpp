#include "ui/widgets/tool_accelerators.h"

#include "platform/mnemonic.h"

namespace tavelon::ui {

bool ToolAccelerators::addButton(int id, std::string_view label) {
    const char32_t key = platform::captionMnemonic(label);
    if (key == 0)
        return false;
    entries_[id] = Entry{static_cast<int>(key), true};
    return true;
}

bool ToolAccelerators::setEnabled(int id, bool enabled) {
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return false;
    found->second.enabled = enabled;
    return true;
}

std::vector<AltKey> ToolAccelerators::table() const {
    std::vector<AltKey> keys;
    for (const auto& [id, entry] : entries_)
        if (entry.enabled)
            keys.push_back(AltKey{entry.keyCode, id});
    return keys;
}

} // namespace tavelon::ui
