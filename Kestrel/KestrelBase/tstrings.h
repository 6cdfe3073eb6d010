#pragma once

// A list of text lines as the class library keeps it: lines in order, "name=value" lines read
// by name, names and lines compared without regard to letter case unless asked otherwise.

#include "Kestrel/KestrelBase/tsysutils.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavelon::kestrel {

class TStringList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Strings(int index) const { return lines_.at(index); }
    const std::string& operator[](int index) const { return Strings(index); }
    void setString(int index, std::string line) { lines_.at(index) = std::move(line); }

    // The index of the new line.
    int Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear() { lines_.clear(); }

    // The first line equal to the text (letter case ignored unless CaseSensitive), or -1.
    int IndexOf(std::string_view line) const;

    // "name=value" lines: the part before the first "=" is the name.
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    // The value of the first line of this name, or "".
    std::string Values(std::string_view name) const;
    // Replaces the value of the first line of this name, or adds a line; an empty value
    // removes the line.
    void SetValue(std::string_view name, const std::string& value);

    // The lines, each followed by "\n".
    std::string Text() const;

    // Polish alphabetical order, letter case ignored unless CaseSensitive (then byte order);
    // equal lines keep their order.
    void Sort();

    bool CaseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on) { caseSensitive_ = on; }

private:
    bool same(std::string_view a, std::string_view b) const;

    std::vector<std::string> lines_;
    bool caseSensitive_ = false;
};

} // namespace tavelon::kestrel
