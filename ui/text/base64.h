#pragma once

// Base64, as attachments and stored pictures use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// Standard base64 with CR LF after every 72 characters written.
std::string base64Encode(const std::uint8_t* bytes, std::size_t length);
std::vector<std::uint8_t> base64Decode(std::string_view text);

} // namespace tavelon::ui
