/*
 * Keeps text lines in one vector and looks them up by a linear scan, either by the whole line or
 * by the name before the first "=". Both lookups compare through one helper, so the case setting
 * applies to them alike. Sorting orders the lines once; a later addition goes to the end or to the
 * given index and does not keep that order.
 */
#include "tstrings.h"

#include <algorithm>

namespace tavelon::kestrel {

bool TStringList::same(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? a == b : SameText(a, b);
}

int TStringList::Add(std::string line) {
    lines_.push_back(std::move(line));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string line) {
    if (index < 0 || index > Count())
        index = Count();
    lines_.insert(lines_.begin() + index, std::move(line));
}

void TStringList::Delete(int index) {
    // Other indexes are ignored; SetValue relies on this when it passes -1 for a name that is not
    // there.
    if (index >= 0 && index < Count())
        lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(std::string_view line) const {
    for (int i = 0; i < Count(); ++i)
        if (same(lines_[i], line))
            return i;
    return -1;
}

std::string TStringList::Names(int index) const {
    const std::string& line = Strings(index);
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& line = Strings(index);
    const auto equals = line.find('=');
    // Later "=" signs belong to the value: "a=b=c" gives "b=c".
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const auto equals = lines_[i].find('=');
        if (equals != std::string::npos &&
            same(std::string_view(lines_[i]).substr(0, equals), name))
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, const std::string& value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        Delete(index);
        return;
    }
    // The line is rebuilt with the caller's spelling of the name, so setting "Path" over "PATH=x"
    // changes the name's case too.
    std::string line = std::string(name) + "=" + value;
    if (index < 0)
        Add(std::move(line));
    else
        lines_[index] = std::move(line);
}

void TStringList::Sort() {
    std::stable_sort(lines_.begin(), lines_.end(),
                     [this](const std::string& a, const std::string& b) {
                         // Byte order puts "B" before "a".
                         return caseSensitive_ ? a < b : AnsiCompareText(a, b) < 0;
                     });
}

std::string TStringList::Text() const {
    std::string text;
    for (const auto& line : lines_)
        text += line + "\n";
    return text;
}

} // namespace tavelon::kestrel
