#pragma once

#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class UserManagerDataProvider;

// One protected object of the store's tree. The store owns the nodes; parent and children refer
// to nodes of the same store. A node is linked at most once, and never below itself.
class AccessManagerObject {
public:
    AccessManagerObject() = default;
    AccessManagerObject(const wxString& name, UserManagerDataProvider* owner);
    AccessManagerObject(const wxString& name, int imageIndex, UserManagerDataProvider* owner);
    // The children move up to this node's parent (to the end of its list), or are left without
    // a parent when there is none; the node leaves its parent's list.
    ~AccessManagerObject();

    // A node is a place in one tree: it has no copies.
    AccessManagerObject(const AccessManagerObject&) = delete;
    AccessManagerObject& operator=(const AccessManagerObject&) = delete;

    bool isRoot() const { return isRoot_; }
    const wxString& name() const { return name_; }
    const wxString& caption() const { return caption_; }
    void setCaption(const wxString& caption) { caption_ = caption; }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index) { imageIndex_ = index; }
    AccessManagerObject* parent() const { return parent_; }
    // In the order the children were added.
    const std::vector<AccessManagerObject*>& children() const { return children_; }
    UserManagerDataProvider* owner() const { return owner_; }
    void setOwner(UserManagerDataProvider* owner) { owner_ = owner; }

    // Appends the child and makes this node its parent. Nothing for a child already listed, and
    // nothing when the child is this node or one above it.
    void addChild(AccessManagerObject* child);
    // Moves the node below another one (out of its former parent's list), or takes it out of
    // the tree with null. Refused when the new parent lies below this node; the root that gets
    // a parent stops being the root.
    void setParent(AccessManagerObject* node);
    // Takes the child out of the list and clears its parent.
    void removeChild(AccessManagerObject* child);
    // true: makes this node the owner's root (the former root keeps its place and children);
    // false: the node stops being the root, and the owner is left without one.
    void setRoot(bool root);

    // Whether this node is the given node or lies below it.
    bool isWithin(const AccessManagerObject* node) const;

private:
    friend class UserManagerDataProvider;

    void detachFromParent();

    bool isRoot_ = false;
    wxString name_;
    wxString caption_;
    int imageIndex_ = -1;
    AccessManagerObject* parent_ = nullptr;
    std::vector<AccessManagerObject*> children_;
    UserManagerDataProvider* owner_ = nullptr;
};

} // namespace tavelon::ui
