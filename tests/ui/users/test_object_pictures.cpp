/*
 * Checks how a bitmap handed over at registration becomes an image index on a tree node. The free
 * registerObject puts the picture into the one image list kept by the store and leaves its index
 * on the returned node; the helpers below go back from that index to the stored pixels. The list
 * does not exist until the first such call. The last test takes the other way in, the store's own
 * registerObject, which receives a ready index and checks it against the list.
 */
#include "recording_store.h"
#include "ui/users/object_picture_list.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <memory>
#include <ostream>

namespace {

using tavelon::ui::AccessManagerObject;
using tavelon::ui::ObjectPictureList;
using tavelon::ui::objectPictureList;
using tavelon::ui::registerObject;
using tavelon::ui::test::RecordingStore;

// A picture of the given size: black background, a red square from (4, 4) to (11, 11).
wxBitmap blackBackedPicture(int size = 16, bool withAlpha = false) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 0, 0, 0);
    // The square scales with the size: at 32 it covers (8, 8) to (23, 23), which shrinks to (4, 4)
    // to (11, 11) at 16, so the same probe points serve both sizes.
    image.SetRGB(wxRect(size / 4, size / 4, size / 2, size / 2), 255, 0, 0);
    if (withAlpha) {
        // The alpha is opaque everywhere, so any transparency found later must come from the black
        // pixels and not from the picture itself.
        image.InitAlpha();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
    }
    return wxBitmap(image);
}

// The store's list of pictures, null while it has none.
wxImageList* imageList(const RecordingStore& store) {
    ObjectPictureList* list = objectPictureList(store);
    return list ? &list->images() : nullptr;
}

// Needs an existing list and a node with a valid index; callers assert the index first.
wxImage storedPicture(const RecordingStore& store, const AccessManagerObject* node) {
    return imageList(store)->GetBitmap(node->imageIndex()).ConvertToImage();
}

TEST(ObjectPictures, TheFirstPictureMakesTheListAndIndicesCount) {
    RecordingStore store;
    ASSERT_EQ(imageList(store), nullptr);
    AccessManagerObject* system = registerObject(store, nullptr, "System", blackBackedPicture());
    ASSERT_NE(imageList(store), nullptr);
    AccessManagerObject* dialogs = registerObject(store, system, "Dialogs", blackBackedPicture());
    EXPECT_EQ(system->imageIndex(), 0);
    EXPECT_EQ(dialogs->imageIndex(), 1);
    EXPECT_EQ(imageList(store)->GetImageCount(), 2);
    int width = 0, height = 0;
    imageList(store)->GetSize(0, width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

struct MaskCase {
    const char* what;
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.what; }
    int size;
    bool withAlpha;
};

class ObjectPictureMask : public testing::TestWithParam<MaskCase> {};

// The corners (0, 0) and (15, 15) lie in the black background and (8, 8) inside the red square.
// These points hold only for a stored width of 16, hence the assertion before them.
TEST_P(ObjectPictureMask, PureBlackIsTransparent) {
    const MaskCase& c = GetParam();
    RecordingStore store;
    const wxBitmap picture = blackBackedPicture(c.size, c.withAlpha);
    AccessManagerObject* node = registerObject(store, nullptr, "System", picture);
    ASSERT_GE(node->imageIndex(), 0) << c.what;
    const wxImage stored = storedPicture(store, node);
    ASSERT_EQ(stored.GetWidth(), 16) << c.what;
    EXPECT_TRUE(stored.IsTransparent(0, 0)) << c.what;
    EXPECT_TRUE(stored.IsTransparent(15, 15)) << c.what;
    EXPECT_FALSE(stored.IsTransparent(8, 8)) << c.what;
    EXPECT_EQ(stored.GetRed(8, 8), 255) << c.what;
    // The caller's picture is left as it was.
    EXPECT_FALSE(picture.GetMask()) << c.what;
    EXPECT_FALSE(picture.ConvertToImage().IsTransparent(0, 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectPictureMask,
                         testing::Values(MaskCase{"a plain picture", 16, false},
                                         MaskCase{"a picture with its own alpha", 16, true},
                                         MaskCase{"a larger picture is brought to 16", 32, false}));

TEST(ObjectPictures, AnUnusablePictureLeavesThePlaceBlank) {
    RecordingStore store;
    // A default-constructed wxBitmap holds no image data. The list is still made, but nothing is
    // added and the node gets -1.
    AccessManagerObject* node = registerObject(store, nullptr, "System", wxBitmap());
    EXPECT_EQ(node->imageIndex(), -1);
    ASSERT_NE(imageList(store), nullptr);
    EXPECT_EQ(imageList(store)->GetImageCount(), 0);
}

TEST(ObjectPictures, RegisteringAgainGivesTheNodeTheNewPicture) {
    RecordingStore store;
    AccessManagerObject* system = registerObject(store, nullptr, "System", blackBackedPicture());
    AccessManagerObject* again = registerObject(store, nullptr, "System", blackBackedPicture());
    EXPECT_EQ(again, system);
    // The new picture is appended after the one at index 0, and the existing node is pointed at
    // it.
    EXPECT_EQ(system->imageIndex(), 1);
}

TEST(ObjectPictures, AnImageIndexCountsOnlyWhereTheListHoldsAPicture) {
    RecordingStore store;
    store.setPictures(std::make_unique<ObjectPictureList>());
    imageList(store)->Add(blackBackedPicture());
    imageList(store)->Add(blackBackedPicture());
    AccessManagerObject* system = store.registerObject(nullptr, "System", 1);
    EXPECT_EQ(system->imageIndex(), 1);
    // With two pictures the valid indices are 0 and 1, so 2 is the first one past the end and
    // becomes -1, as does a negative index.
    EXPECT_EQ(store.registerObject(system, "Past", 2)->imageIndex(), -1);
    EXPECT_EQ(store.registerObject(system, "Negative", -5)->imageIndex(), -1);
    EXPECT_EQ(store.registerObject(system, "First", 0)->imageIndex(), 0);
}

} // namespace
