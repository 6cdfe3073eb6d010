#pragma once

// Components owned by other components: an owner deletes the components it owns when it is
// deleted, and a component deleted first leaves its owner's list.

#include "Kestrel/KestrelBase/tclasses.h"

#include <vector>

namespace tavelon::kestrel {

class TComponent : public TPersistent {
public:
    // The owner, when given, deletes this component with itself.
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    // Takes the component over from its owner, if it has one: this one deletes it from now on.
    void InsertComponent(TComponent* component);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

} // namespace tavelon::kestrel
