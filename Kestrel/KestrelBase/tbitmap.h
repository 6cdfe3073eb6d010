#pragma once

// A picture as the framework's logic passes it around: the toolkit's bitmap, made and drawn by
// the window layer, held here without the toolkit's headers. Copies share the picture, which
// nobody changes once it is made.

#include <memory>

class wxBitmap;

namespace tavelon::kestrel {

class TBitmap {
public:
    TBitmap() = default;
    explicit TBitmap(std::shared_ptr<const wxBitmap> image)
        : image_(std::move(image)) {}

    bool Empty() const { return !image_; }
    // The toolkit's bitmap, or null for an empty picture.
    const wxBitmap* Handle() const { return image_.get(); }
    void Assign(const TBitmap& source) { image_ = source.image_; }

private:
    std::shared_ptr<const wxBitmap> image_;
};

} // namespace tavelon::kestrel
