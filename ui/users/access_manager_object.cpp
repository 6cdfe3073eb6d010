/*
 * Keeps both directions of the tree's links, a child's parent pointer and the parent's child list,
 * in step. addChild and setParent call each other: whichever is called first makes its half of the
 * link, the other adds the rest, and the repeated call stops at its check for an existing link.
 * Both refuse a link that would close a cycle.
 */
#include "ui/users/access_manager_object.h"

#include "ui/users/user_manager_data_provider.h"

#include <algorithm>

namespace tavelon::ui {

AccessManagerObject::AccessManagerObject(const wxString& name, UserManagerDataProvider* owner)
    : name_(name)
    , owner_(owner) {}

AccessManagerObject::AccessManagerObject(const wxString& name, int imageIndex,
                                         UserManagerDataProvider* owner)
    : name_(name)
    , imageIndex_(imageIndex)
    , owner_(owner) {}

AccessManagerObject::~AccessManagerObject() {
    // The links are dropped from this side first, so moving a child up does not reach back into
    // this node. A parent's list of A, this, B with a child C here becomes A, this, B, C and then
    // A, B, C.
    const std::vector<AccessManagerObject*> children = children_;
    children_.clear();
    for (AccessManagerObject* child : children) {
        child->parent_ = nullptr;
        if (parent_)
            parent_->addChild(child);
    }
    detachFromParent();
    if (isRoot_)
        setRoot(false);
}

void AccessManagerObject::addChild(AccessManagerObject* child) {
    if (!child || isWithin(child))
        return;
    if (std::find(children_.begin(), children_.end(), child) != children_.end())
        return;
    children_.push_back(child);
    child->setParent(this);
}

void AccessManagerObject::setParent(AccessManagerObject* node) {
    if (node == parent_)
        return;
    if (node && node->isWithin(this))
        return;
    // Has to come before parent_ changes, as detachFromParent finds the old list through parent_.
    detachFromParent();
    if (node && isRoot_)
        setRoot(false);
    parent_ = node;
    if (node)
        node->addChild(this);
}

void AccessManagerObject::removeChild(AccessManagerObject* child) {
    const auto erased = std::erase(children_, child);
    if (erased && child->parent_ == this)
        child->parent_ = nullptr;
}

void AccessManagerObject::setRoot(bool root) {
    if (root) {
        if (owner_) {
            owner_->setRootObject(this);
        } else {
            detachFromParent();
            isRoot_ = true;
        }
        return;
    }
    if (owner_ && owner_->rootObject() == this)
        owner_->setRootObject(nullptr);
    isRoot_ = false;
}

bool AccessManagerObject::isWithin(const AccessManagerObject* node) const {
    for (const AccessManagerObject* at = this; at; at = at->parent_)
        if (at == node)
            return true;
    return false;
}

void AccessManagerObject::detachFromParent() {
    if (!parent_)
        return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

} // namespace tavelon::ui
