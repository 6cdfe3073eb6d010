/*
 * Ties component lifetimes into a tree: an owned component sits in its owner's list and is deleted
 * with it, so it must have been made with new.
 */
#include "tcomponent.h"

#include <algorithm>

namespace tavelon::kestrel {

TComponent::TComponent(TComponent* owner)
    : owner_(owner) {
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // The last one made goes first; each leaves the list while it is deleted.
    while (!components_.empty()) {
        TComponent* child = components_.back();
        components_.pop_back();
        // The child is already off the list, so its destructor need not look for itself there.
        child->owner_ = nullptr;
        delete child;
    }
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component == this || component->owner_ == this)
        return;
    // Leaving the old owner's list first keeps two owners from deleting the same component.
    if (component->owner_)
        std::erase(component->owner_->components_, component);
    component->owner_ = this;
    components_.push_back(component);
}

} // namespace tavelon::kestrel
