#pragma once

namespace tavelon::kestrel {

// The common base of the main program's framework objects: what a signal hands to its
// object-shaped handlers as the sender.
class TObject {
public:
    virtual ~TObject() = default;
};

} // namespace tavelon::kestrel
