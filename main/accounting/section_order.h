#pragma once

// The order in which a report's sections follow each other: ascending by their key as a Polish
// reader sorts (the Polish alphabet, letter case only breaking ties), the section without a key
// last; the same keys always in the same order, whatever the server's collation.

#include <string>
#include <vector>

namespace tavelon::accounting {

// Whether the key a comes before b. "" comes after every other key.
bool sectionKeyBefore(const std::string& a, const std::string& b);

// Sorts the keys in that order.
void sortSectionKeys(std::vector<std::string>& keys);

} // namespace tavelon::accounting
