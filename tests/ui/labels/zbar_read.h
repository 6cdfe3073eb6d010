// Barcodes read back as a scanner would: zbarimg over an image file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::test {

// What zbarimg reads in the image, Code 128 only, as raw data with the line end of the last
// symbol taken off; "" when it reads nothing, "<zbarimg …>" when it cannot be run. Its output
// goes through the file `output`.
std::string zbarRead(const std::filesystem::path& image, const std::filesystem::path& output);

// What one zbarimg run reads in each of the images, in their order, each as zbarRead gives it:
// a page's labels read by one run rather than one run a label, which costs the run's start
// each time. Its output goes through the file `output`.
std::vector<std::string> zbarReadEach(const std::vector<std::filesystem::path>& images,
                                      const std::filesystem::path& output);

} // namespace tavelon::test
