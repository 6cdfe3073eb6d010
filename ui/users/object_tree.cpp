/*
 * Keeps the tree of protected objects. The map objects_ owns the nodes by name, while rootObject_
 * only points at one of them. Registration checks the picture index, then finds or makes the node
 * and hangs it under its parent or makes it the root; unregistering clears these references along
 * with the node.
 */
#include "ui/users/user_manager_data_provider.h"

namespace tavelon::ui {

AccessManagerObject* UserManagerDataProvider::registerObject(AccessManagerObject* parent,
                                                             const wxString& name, int imageIndex) {
    // With three pictures, 0 to 2 are kept; 3, a negative index or a store without pictures gives
    // -1.
    const bool held = pictures_ && imageIndex >= 0 && imageIndex < pictures_->count();
    return placeObject(parent, name, held ? imageIndex : -1);
}

AccessManagerObject* UserManagerDataProvider::placeObject(AccessManagerObject* parent,
                                                          const wxString& name, int imageIndex) {
    // A name has one node: a second registration updates it, so no node is left in the tree
    // that the name no longer reaches.
    auto& slot = objects_[name];
    // The lookup leaves an empty slot for a new name. A known name keeps its node, so pointers to
    // it stay valid.
    if (!slot)
        slot = std::make_unique<AccessManagerObject>(name, imageIndex, this);
    AccessManagerObject* node = slot.get();
    node->setImageIndex(imageIndex);
    node->setCaption(wxString());
    if (parent)
        parent->addChild(node);
    else
        setRootObject(node);
    return node;
}

void UserManagerDataProvider::unregisterObject(const wxString& name) {
    const auto found = objects_.find(name);
    if (found == objects_.end())
        return;
    // Done while the node still exists, because setRootObject writes to the old root and
    // rootObject_ must not be left dangling.
    if (found->second.get() == rootObject_)
        setRootObject(nullptr);
    std::unique_ptr<AccessManagerObject> node = std::move(found->second);
    objects_.erase(found);
    node.reset();
    const int listed = objectList_.Index(name, true);
    if (listed != wxNOT_FOUND)
        objectList_.RemoveAt(listed);
}

void UserManagerDataProvider::addChildObject(AccessManagerObject* parent,
                                             AccessManagerObject* child) {
    if (parent)
        parent->addChild(child);
}

void UserManagerDataProvider::setRootObject(AccessManagerObject* node) {
    // The former root only loses its mark; it stays registered in objects_.
    if (rootObject_ && rootObject_ != node)
        rootObject_->isRoot_ = false;
    rootObject_ = node;
    if (node) {
        node->detachFromParent();
        node->isRoot_ = true;
    }
}

void UserManagerDataProvider::setPictures(std::unique_ptr<ObjectPictures> pictures) {
    pictures_ = std::move(pictures);
}

} // namespace tavelon::ui
