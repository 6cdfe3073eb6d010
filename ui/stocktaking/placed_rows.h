#pragma once

// Rows that arrive in an order of their own, each bound for a place in the order they leave in,
// handed on in the order of their places. The places are cut into ranges; the rows of each
// range gather in a block of their own, and a full block goes to a private temporary file, so
// that memory holds a block per range while rows arrive and one range while they leave,
// however many rows there are.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

class PlacedRows {
public:
    // Rows of so many fields for the places 0 to places - 1; a range holds at least
    // rangePlaces of them (more where the ranges would be too many), a block up to blockBytes
    // before it is written out.
    PlacedRows(std::size_t fields, std::uint64_t places, std::uint64_t rangePlaces = 4096,
               std::size_t blockBytes = 16384);

    // The row of that place: as many fields as the rows have, the place below places.
    void add(std::uint64_t place, const std::vector<std::string_view>& fields);

    // Hands on the rows in the order of their places, rows of one place in the order they
    // came, until row answers false; false then, or when the temporary file failed.
    bool forEach(const std::function<bool(const std::vector<std::string_view>&)>& row);

    // Places that no row was added for; known once forEach has gone through them all.
    std::uint64_t emptyPlaces() const { return emptyPlaces_; }
    // Whether the temporary file could not be written or read back.
    bool broken() const { return broken_; }

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Where a block written out lies in the temporary file.
    struct Written {
        std::uint64_t offset;
        std::size_t size;
    };
    struct Range {
        std::string block;
        std::vector<Written> written;
    };

    void writeOut(Range& range);

    std::size_t fields_;
    std::uint64_t places_;
    std::uint64_t rangePlaces_;
    std::size_t blockBytes_;
    std::vector<Range> ranges_;
    std::unique_ptr<std::FILE, Close> file_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t emptyPlaces_ = 0;
    bool broken_ = false;
};

} // namespace tavelon::ui
