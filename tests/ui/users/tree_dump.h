#pragma once

#include "ui/users/user_manager_data_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavelon::ui::test {

// The tree as text: every node without a parent, in name order, with its children in list
// order; the root is marked with '*'. "*System{Dialogs{Report},Settings} Other".
inline std::string dumpNode(const AccessManagerObject& node) {
    std::string text = (node.isRoot() ? "*" : "") + node.name().utf8_string();
    if (!node.children().empty()) {
        text += "{";
        for (std::size_t at = 0; at < node.children().size(); ++at)
            text += (at ? "," : "") + dumpNode(*node.children()[at]);
        text += "}";
    }
    return text;
}

inline std::string dumpTree(UserManagerDataProvider& store) {
    std::string text;
    for (const wxString& name : store.objectList()) {
        const AccessManagerObject* node = store.accessObject(name);
        if (!node->parent())
            text += (text.empty() ? "" : " ") + dumpNode(*node);
    }
    return text;
}

// What must hold whatever was done: each node in the tree is the one its name reaches, every
// child names its parent and is listed once, and only the store's root carries the flag.
inline void expectConsistentTree(UserManagerDataProvider& store) {
    int roots = 0;
    for (const wxString& name : store.objectList()) {
        const AccessManagerObject* node = store.accessObject(name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->owner(), &store) << name;
        if (node->isRoot()) {
            ++roots;
            EXPECT_EQ(store.rootObject(), node) << name;
            EXPECT_EQ(node->parent(), nullptr) << name;
        }
        if (const AccessManagerObject* parent = node->parent()) {
            EXPECT_EQ(std::count(parent->children().begin(), parent->children().end(), node), 1)
                << name << " in its parent's list";
        }
        for (const AccessManagerObject* child : node->children()) {
            EXPECT_EQ(store.accessObject(child->name()), child)
                << child->name() << " below " << name << " is not the registered node";
            EXPECT_EQ(child->parent(), node) << child->name();
        }
    }
    EXPECT_LE(roots, 1);
    if (store.rootObject()) {
        EXPECT_EQ(store.accessObject(store.rootObject()->name()), store.rootObject());
        EXPECT_TRUE(store.rootObject()->isRoot());
    }
}

} // namespace tavelon::ui::test
