#pragma once

// Where the framework's pictures are: files under the images folder, named as "kestrel/ok_32.bmp";
// a PNG of the same base name stands for a ".bmp" or ".ico" name.

#include <string>

namespace tavelon::kestrel {

// The file for the picture of this name in the folder: the name itself, else the same base name
// with ".png"; "" when neither exists or the name would lead out of the folder.
std::string imageFileIn(const std::string& folder, const std::string& name);

// imageFileIn of imagesFolder().
std::string imageFile(const std::string& name);

} // namespace tavelon::kestrel
