/*
 * Cuts an HTML report into pages while it is still being read. Blocks are fed in order; a scanner
 * takes whole tokens from them, keeps a stack of the open elements, and where a page may start
 * records the offset with a copy of that stack. A page's text is put together on demand from the
 * byte source: head, reopened tags and table headers, the page's own bytes, closing tags. A locked
 * wrapper lets one thread read on while another shows pages, and a background task drives the
 * reading until the end or a stop.
 */
#include "ui/reports/report_paging.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tavelon::ui {

namespace {

// Independent of the locale, and bytes above 127 pass through unchanged, so UTF-8 text is left
// whole.
char asciiLower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether text is lower, any case; lower is lower-case already.
bool equalsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (asciiLower(text[i]) != lower[i])
            return false;
    return true;
}

// Where lower (lower-case) is in text, any case; npos when it is not.
std::size_t findLower(std::string_view text, std::string_view lower) {
    // Checked before the subtraction below, which is unsigned and would wrap for a text shorter
    // than lower.
    if (lower.empty() || text.size() < lower.size())
        return std::string_view::npos;
    const std::size_t last = text.size() - lower.size();
    for (std::size_t at = 0; at <= last; ++at)
        if (asciiLower(text[at]) == lower[0] && equalsLower(text.substr(at, lower.size()), lower))
            return at;
    return std::string_view::npos;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What the pager needs to know of an element, by its name.
enum Kind : unsigned {
    // Never has content or a closing tag.
    voidElement = 1u << 0,
    // Its content is text up to its own closing tag.
    rawText = 1u << 1,
    // What a document's head is made of, before its first content.
    headPart = 1u << 2,
    // Its opening closes a paragraph left open.
    closesParagraph = 1u << 3,
    // A page never starts inside it: reopened, its content would no longer read as it did.
    keepsTogether = 1u << 4,
    // Can hold rows directly: a new "tr" closes whatever is still open inside the innermost of
    // these.
    rowGroup = 1u << 5,
};

// A name of at most eight characters as one number, compared at once; 0 for a longer one.
constexpr std::uint64_t packedName(std::string_view name) {
    // Eight bytes fill the 64 bits, so two different names of up to eight characters never share a
    // number: "tr" gives 0x7472.
    if (name.size() > 8)
        return 0;
    std::uint64_t packed = 0;
    for (const char ch : name)
        packed = (packed << 8) | static_cast<unsigned char>(ch);
    return packed;
}

// The packed form is worked out from the name at compile time, so a table entry needs just its
// name and kinds.
struct NamedKind {
    std::string_view name;
    unsigned kinds;
    std::uint64_t packed = packedName(name);
};

// Every name with a kind; a name not listed has none. Looked up once a tag, a report's rows and
// cells first.
constexpr NamedKind namedKinds[] = {
    {"tr", keepsTogether},
    {"td", keepsTogether},
    {"th", keepsTogether},
    {"a", keepsTogether},
    {"p", closesParagraph | keepsTogether},
    {"br", voidElement},
    {"dd", keepsTogether},
    {"dl", closesParagraph | keepsTogether},
    {"dt", keepsTogether},
    {"h1", closesParagraph | keepsTogether},
    {"h2", closesParagraph | keepsTogether},
    {"h3", closesParagraph | keepsTogether},
    {"h4", closesParagraph | keepsTogether},
    {"h5", closesParagraph | keepsTogether},
    {"h6", closesParagraph | keepsTogether},
    {"hr", voidElement | closesParagraph},
    {"li", keepsTogether},
    {"ol", closesParagraph | keepsTogether},
    {"ul", closesParagraph | keepsTogether},
    {"col", voidElement},
    {"div", closesParagraph},
    {"img", voidElement},
    {"nav", closesParagraph},
    {"pre", closesParagraph | keepsTogether},
    {"wbr", voidElement},
    {"area", voidElement},
    {"base", voidElement | headPart},
    {"body", headPart},
    {"form", closesParagraph},
    {"head", headPart | keepsTogether},
    {"html", headPart},
    {"link", voidElement | headPart},
    {"main", closesParagraph},
    {"meta", voidElement | headPart},
    {"aside", closesParagraph},
    {"embed", voidElement},
    {"input", voidElement},
    {"param", voidElement},
    {"style", rawText | headPart},
    {"table", closesParagraph | keepsTogether | rowGroup},
    {"tbody", keepsTogether | rowGroup},
    {"tfoot", keepsTogether | rowGroup},
    {"thead", keepsTogether | rowGroup},
    {"title", rawText | headPart},
    {"track", voidElement},
    {"footer", closesParagraph},
    {"header", closesParagraph},
    {"option", keepsTogether},
    {"script", rawText | headPart},
    {"select", keepsTogether},
    {"source", voidElement},
    {"address", closesParagraph},
    {"article", closesParagraph},
    {"caption", keepsTogether},
    {"section", closesParagraph},
    {"colgroup", keepsTogether},
    {"fieldset", closesParagraph},
    {"noscript", headPart},
    {"textarea", rawText},
    {"blockquote", closesParagraph},
};

unsigned kindsOf(std::string_view name) {
    const std::uint64_t packed = packedName(name);
    // "blockquote" is the one listed name longer than eight characters, so it packs to 0 and is
    // compared as text. Another long name added to the table would need its own comparison here,
    // as the loop is never reached for it.
    if (packed == 0)
        return name == "blockquote" ? unsigned(closesParagraph) : 0u;
    for (const NamedKind& named : namedKinds)
        if (named.packed == packed)
            return named.kinds;
    return 0;
}

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f';
}

// The name of the tag whose text starts at from (after "<" or "</"), as written.
std::string_view tagName(std::string_view text, std::size_t from) {
    // A "/" ends the name too, so "br/>" gives "br".
    std::size_t end = from;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '>' && text[end] != '/')
        ++end;
    return text.substr(from, end - from);
}

// Where the tag starting at from ends (the position of its ">"), quoted values skipped; npos
// when the text ends first.
std::size_t tagEnd(std::string_view text, std::size_t from) {
    // Holds the quote character that opened the value, so the other kind of quote and any ">"
    // inside the value are passed over.
    char quote = 0;
    for (std::size_t at = from; at < text.size(); ++at) {
        const char ch = text[at];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where "</name" starts, any case, from from on; npos when not in the text.
std::size_t rawTextEnd(std::string_view text, std::size_t from, std::string_view name) {
    for (std::size_t at = text.find("</", from); at != std::string_view::npos;
         at = text.find("</", at + 1)) {
        // Too few bytes are left for the name, and a later "</" would have fewer still.
        if (at + 2 + name.size() > text.size())
            return std::string_view::npos;
        if (equalsLower(text.substr(at + 2, name.size()), name))
            return at;
    }
    return std::string_view::npos;
}

} // namespace

std::string ReportMemoryBytes::read(std::uint64_t offset, std::size_t length) const {
    // substr throws for an offset past the end; an empty result is what tells the reader that
    // there is no more. A length reaching past the end is cut short by substr.
    if (offset >= bytes_.size())
        return {};
    return bytes_.substr(static_cast<std::size_t>(offset), length);
}

ReportFileBytes::ReportFileBytes(const std::string& path)
    : in_(path, std::ios::binary) {}

std::string ReportFileBytes::read(std::uint64_t offset, std::size_t length) const {
    // Seeking and reading share the stream's one position, so the two must not be interleaved with
    // another thread's.
    const std::lock_guard guard(lock_);
    std::string out(length, '\0');
    // A read that ran into the end leaves the stream in a failed state, and without this every
    // later seek would fail, also one back to an early page.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_)
        return {};
    in_.read(out.data(), static_cast<std::streamsize>(length));
    // Near the end fewer bytes arrive than were asked for; without the trim the rest would be zero
    // bytes taken for report text.
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return out;
}

ReportPager::ReportPager(ReportPageLimits limits)
    : limits_(limits) {}

void ReportPager::feed(std::string_view bytes) {
    // Bytes after finish are ignored, so the length and the last page stay as they were.
    if (finished_ || bytes.empty())
        return;
    pending_.append(bytes);
    length_ += bytes.size();
    scan();
}

void ReportPager::finish() {
    if (finished_)
        return;
    // Set before the scan, which then no longer waits for the rest of a token and uses up whatever
    // is pending. A report in which no content was found is all head, leaving its single page
    // without bytes of its own.
    finished_ = true;
    scan();
    if (!headDone_) {
        headDone_ = true;
        headEnd_ = length_;
    }
}

// Consumes pending_ token by token. A break leaves pos at the start of a token that is not
// complete yet, so the next block is appended to it and it is scanned again as a whole. Where the
// blocks happen to be split therefore does not change the cuts.
void ReportPager::scan() {
    std::size_t pos = 0;
    // pendingAt_ is the document offset of pending_[0]; cuts and tag ranges are kept as document
    // offsets, as pending_ loses its front after each scan.
    const auto at = [this](std::size_t index) { return pendingAt_ + index; };
    while (pos < pending_.size()) {
        // Inside a script or style a "<" is no tag, so the text is skipped up to its closing tag,
        // which then takes the ordinary path below.
        if (!rawText_.empty()) {
            const std::size_t close = rawTextEnd(pending_, pos, rawText_);
            if (close == std::string::npos) {
                if (finished_) {
                    pos = pending_.size();
                    break;
                }
                // Keeps what could be the start of the closing tag.
                const std::size_t keep = rawText_.size() + 2;
                // For "script" keep is 8, the length of "</script": of 100 pending bytes with pos
                // 0, 92 are dropped and a closing tag split between blocks is still found. The max
                // keeps pos from going back.
                pos = std::max(pos, pending_.size() > keep ? pending_.size() - keep : 0);
                break;
            }
            rawText_.clear();
            pos = close;
        }
        const std::size_t lt = pending_.find('<', pos);
        const std::size_t textEnd = lt == std::string::npos ? pending_.size() : lt;
        // Text may be consumed in pieces, unlike tags; its first character that is not blank is
        // enough to end the head.
        for (std::size_t i = pos; i < textEnd; ++i)
            if (!isBlank(pending_[i])) {
                contentAt(at(i));
                break;
            }
        if (lt == std::string::npos) {
            pos = pending_.size();
            break;
        }
        pos = lt;
        if (lt + 1 >= pending_.size() && !finished_)
            break;
        const char next = lt + 1 < pending_.size() ? pending_[lt + 1] : '\0';
        if (next == '!' || next == '?') {
            const bool comment = pending_.compare(lt, 4, "<!--") == 0;
            // A block may end in "<!" or "<!-", which could still become a comment. Taken for a
            // declaration, it would end at the first ">", which may lie inside the comment.
            if (!comment && pending_.size() - lt < 4 &&
                std::string_view("<!--").substr(0, pending_.size() - lt) ==
                    std::string_view(pending_).substr(lt) &&
                !finished_)
                break;
            const std::size_t end =
                comment ? pending_.find("-->", lt + 4) : pending_.find('>', lt + 2);
            if (end == std::string::npos) {
                if (!finished_)
                    break;
                pos = pending_.size();
                break;
            }
            pos = end + (comment ? 3 : 1);
            continue;
        }
        const bool closing = next == '/';
        const std::size_t nameAt = lt + (closing ? 2 : 1);
        // With the name's first letter still to come, nothing is decided until the next block,
        // unless the report is finished.
        if (nameAt >= pending_.size() ||
            !std::isalpha(static_cast<unsigned char>(pending_[nameAt]))) {
            if (nameAt >= pending_.size() && !finished_)
                break;
            // A "<" that starts no tag is text.
            contentAt(at(lt));
            pos = lt + 1;
            continue;
        }
        // Found from the name on, so a ">" in a quoted attribute does not end the tag.
        const std::size_t end = tagEnd(pending_, nameAt);
        if (end == std::string::npos) {
            if (!finished_)
                break;
            pos = pending_.size();
            break;
        }
        // Lower-cased in a buffer kept from tag to tag: no string is made for a tag.
        const std::string_view written = tagName(pending_, nameAt);
        name_.assign(written);
        for (char& ch : name_)
            ch = asciiLower(ch);
        const unsigned kinds = kindsOf(name_);
        if (closing) {
            closeTag(name_, at(lt), at(end + 1));
        } else {
            openTag(name_, kinds, at(lt), at(end + 1), pending_[end - 1] == '/',
                    std::string_view(pending_).substr(lt, end + 1 - lt));
            // Set after openTag has put the element on the stack, where the closing tag will look
            // for it.
            if ((kinds & rawText) && pending_[end - 1] != '/')
                rawText_ = name_;
        }
        pos = end + 1;
    }
    // Both move together, or the offsets of all later tags would be wrong.
    pending_.erase(0, pos);
    pendingAt_ += pos;
}

void ReportPager::contentAt(std::uint64_t at) {
    if (headDone_)
        return;
    // Stray text in a head that is still open does not end it; the head ends at the first content
    // after it.
    if (std::any_of(open_.begin(), open_.end(), [](const Element& e) { return e.name == "head"; }))
        return;
    headDone_ = true;
    headEnd_ = at;
}

std::size_t ReportPager::findOpen(std::string_view name,
                                  std::initializer_list<std::string_view> bounds) const {
    // Goes from the innermost element outwards and tests the name before the bounds, so an element
    // that is itself a bound can still be found.
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (open_[i].name == name)
            return i;
        if (isOneOf(open_[i].name, bounds))
            return std::string::npos;
    }
    return std::string::npos;
}

// The pointer goes into open_ and is valid just until an element is pushed or popped.
ReportPager::Element* ReportPager::innermostTable() {
    for (std::size_t i = open_.size(); i-- > 0;)
        if (open_[i].name == "table")
            return &open_[i];
    return nullptr;
}

// Closes elements from the innermost out until depth remain, at being where they end in the
// document. Each closed "thead" or "tr" also teaches its table which bytes to repeat on the
// following pages.
void ReportPager::popTo(std::size_t depth, std::uint64_t at) {
    while (open_.size() > depth) {
        const Element closed = std::move(open_.back());
        open_.pop_back();
        Element* table = innermostTable();
        if (!table)
            continue;
        // The index cannot wrap: a table was found, so open_ is not empty.
        const std::size_t parent = open_.size() - 1;
        if (closed.name == "thead") {
            // A table in sections has a header of each: the last one goes on.
            table->header = {closed.tag.begin, at};
            table->headerAfter = static_cast<std::size_t>(table - open_.data());
            table->headerRowsDone = true;
        } else if (closed.name == "tr" && open_[parent].name != "thead" && !table->headerRowsDone) {
            // In a table without a "thead", the leading rows made of header cells alone serve as
            // its header. Rows at 100 to 160 and 160 to 220 give the range 100 to 220; the first
            // row of another kind ends the collecting, so a later subheading row is not repeated.
            if (closed.anyCell && closed.onlyHeaderCells) {
                if (table->header.size() == 0) {
                    table->header = {closed.tag.begin, at};
                    // The row's own parent, which may be a "tbody": the header has to be written
                    // after that tag is reopened, not straight after the table's.
                    table->headerAfter = parent;
                } else {
                    table->header.end = at;
                }
            } else {
                table->headerRowsDone = true;
            }
        }
    }
}

bool ReportPager::budgetReached(std::uint64_t at) const {
    // Never an empty page.
    const std::uint64_t pageStart = cuts_.empty() ? headEnd_ : cuts_.back().at;
    // One limit reached is enough. The first test also keeps the subtraction from wrapping.
    return at > pageStart && (rowsOnPage_ >= limits_.rows || at - pageStart >= limits_.bytes);
}

bool ReportPager::mayCutBefore(std::string_view name, unsigned kinds, std::uint64_t at) const {
    if (name == "tr") {
        // A row is a candidate just as a direct child of these, so a header row in a "thead" never
        // starts a page.
        if (open_.empty() || !isOneOf(open_.back().name, {"table", "tbody", "tfoot"}))
            return false;
        // The innermost table must itself have reached a limit, so shorter tables stay whole. With
        // a limit of 100 rows and a table that begins after 60 rows of the page, the page is full
        // at the table's row 40, but the cut comes before its row 101, and the page holds 160
        // rows.
        for (std::size_t i = open_.size(); i-- > 0;)
            if (open_[i].name == "table")
                return open_[i].rows >= limits_.rows || at - open_[i].tag.begin >= limits_.bytes;
        // Rows without a table of their own (a fragment of one) are cut as a long table's.
        return true;
    }
    // Between blocks only: a paragraph or a line is never split.
    if (!(kinds & closesParagraph))
        return false;
    // A "div" inside a "form" may start a page, one inside a table cell may not.
    return std::none_of(open_.begin(), open_.end(),
                        [](const Element& e) { return (e.kinds & keepsTogether) != 0; });
}

// The order matters: elements ended by this tag are closed first, then the cut is decided and
// copies the stack, and then the row is counted and the element pushed. So a cut lists the parents
// to reopen but not the tag that begins the page, which is in the page's own bytes.
void ReportPager::openTag(std::string_view name, unsigned kinds, std::uint64_t begin,
                          std::uint64_t end, bool selfClosed, std::string_view text) {
    if (!headDone_ && !(kinds & headPart) &&
        std::none_of(open_.begin(), open_.end(),
                     [](const Element& e) { return e.name == "head"; })) {
        headDone_ = true;
        headEnd_ = begin;
    }

    // The closing tags HTML lets a page leave out.
    if (name == "tr") {
        // Stopping at the innermost group leaves the outer row of a nested table open.
        for (std::size_t i = open_.size(); i-- > 0;)
            if (open_[i].kinds & rowGroup) {
                popTo(i + 1, begin);
                break;
            }
    } else if (name == "td" || name == "th") {
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i].name == "table")
                break;
            if (open_[i].name == "tr") {
                popTo(i + 1, begin);
                break;
            }
        }
    } else if (name == "tbody" || name == "thead" || name == "tfoot") {
        // Ends the section before it as well, so a "thead" without a closing tag still hands its
        // range to the table.
        for (std::size_t i = open_.size(); i-- > 0;)
            if (open_[i].name == "table") {
                popTo(i + 1, begin);
                break;
            }
    } else if (name == "li") {
        // The bounds keep the first item of a nested list from closing the item that holds the
        // list.
        if (const std::size_t li = findOpen("li", {"ul", "ol", "td", "th", "table"});
            li != std::string::npos)
            popTo(li, begin);
    }
    if (kinds & closesParagraph) {
        if (const std::size_t p =
                findOpen("p", {"td", "th", "caption", "table", "html", "body", "button"});
            p != std::string::npos)
            popTo(p, begin);
    }

    // A break asked anywhere in the tag, in any case; most tags have no "-" at all.
    bool breakBefore = false;
    bool breakAfter = false;
    if (text.find('-') != std::string_view::npos) {
        breakBefore = findLower(text, "page-break-before") != std::string_view::npos;
        breakAfter = findLower(text, "page-break-after") != std::string_view::npos;
    }
    // Once the report has asked for a page break, a full page goes on until the next break that
    // lies where a cut is allowed. A break on a page that is not full yet makes no cut.
    if (headDone_ && budgetReached(begin) && mayCutBefore(name, kinds, begin) &&
        (!breaksSeen_ || breakBefore || afterBreak_)) {
        // A copy, because the stack and the table headers in it go on changing while the page must
        // be reopened as things stood here.
        cuts_.push_back({begin, open_});
        rowsOnPage_ = 0;
    }
    if (headDone_ && (breakBefore || breakAfter))
        breaksSeen_ = true;
    // Holds for the next opening tag alone, as each one sets it anew. For an element with content
    // the break belongs after its closing tag, so it is not noted here.
    afterBreak_ = breakAfter && (selfClosed || (kinds & voidElement));

    if (name == "td" || name == "th") {
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i].name == "table")
                break;
            if (open_[i].name == "tr") {
                // Marks the row for popTo: a single "td" makes it a data row.
                open_[i].anyCell = true;
                if (name == "td")
                    open_[i].onlyHeaderCells = false;
                break;
            }
        }
    }
    // Counted after the cut, so the row that starts a page is the first of the new page. Rows of a
    // "thead" do not count towards the limit.
    if (name == "tr" && findOpen("thead", {"table"}) == std::string::npos) {
        ++rowsOnPage_;
        if (Element* table = innermostTable())
            ++table->rows;
    }
    // Nothing will close these; on the stack they would be reopened on the pages that follow.
    if (selfClosed || (kinds & voidElement))
        return;
    Element element;
    element.name = name;
    element.kinds = kinds;
    // The range of the opening tag alone, from which a later page copies it with its attributes.
    element.tag = {begin, end};
    open_.push_back(std::move(element));
}

void ReportPager::closeTag(std::string_view name, std::uint64_t, std::uint64_t end) {
    // A closing tag of a table part does not reach beyond the innermost table, so a stray one in a
    // nested table cannot end the outer row. A tag with no match is ignored; one with a match
    // closes everything inside it too.
    const bool inTable = isOneOf(name, {"tr", "td", "th", "tbody", "thead", "tfoot", "caption"});
    const std::size_t found =
        findOpen(name, inTable ? std::initializer_list<std::string_view>{"table"}
                               : std::initializer_list<std::string_view>{});
    if (found != std::string::npos)
        popTo(found, end);
}

std::size_t ReportPager::pageCount() const {
    // A page counts once its end is known: two cuts make two pages while reading, and three when
    // the report is finished.
    return cuts_.size() + (finished_ ? 1 : 0);
}

ByteRange ReportPager::head() const {
    return {0, headDone_ ? headEnd_ : 0};
}

// The page must be below pageCount(). With the head ending at 300, cuts at 5000 and 9000 and a
// length of 12000, the pages are 300 to 5000, 5000 to 9000 and 9000 to 12000.
ByteRange ReportPager::ownPart(std::size_t page) const {
    ByteRange range;
    range.begin = page == 0 ? headEnd_ : cuts_[page - 1].at;
    range.end = page < cuts_.size() ? cuts_[page].at : length_;
    return range;
}

std::string ReportPager::pageText(std::size_t page, const ReportBytes& bytes) const {
    const auto read = [&bytes](ByteRange range) {
        return bytes.read(range.begin, static_cast<std::size_t>(range.size()));
    };
    std::string text = read(head());
    if (page > 0) {
        const std::vector<Element>& open = cuts_[page - 1].open;
        for (std::size_t i = 0; i < open.size(); ++i) {
            // Tags such as "html" and "body" that lie within the head's bytes have been written
            // with it already.
            if (open[i].tag.begin >= headEnd_)
                text += read(open[i].tag);
            // Each table's header follows the element it stood in. If that "tbody" is no longer
            // open at the cut, the min falls back to the innermost open element, so the header is
            // still written.
            for (std::size_t t = 0; t <= i; ++t)
                if (open[t].name == "table" && open[t].header.size() > 0 &&
                    std::min(open[t].headerAfter, open.size() - 1) == i)
                    text += read(open[t].header);
        }
    }
    text += read(ownPart(page));
    // The elements open at the next cut are the ones this page leaves open, closed here from the
    // innermost out. The last page ends as the report itself does.
    if (page < cuts_.size()) {
        const std::vector<Element>& open = cuts_[page].open;
        for (auto e = open.rbegin(); e != open.rend(); ++e)
            text += "</" + e->name + ">";
    }
    return text;
}

PagedReport::PagedReport(std::unique_ptr<ReportBytes> bytes, ReportPageLimits limits)
    : bytes_(std::move(bytes))
    , pager_(limits) {}

bool PagedReport::readMore(std::size_t maxBytes, bool complete) {
    // Held for the whole call, so two readers cannot fetch the same offset and feed its bytes
    // twice. It is taken before lock_ throughout.
    const std::lock_guard reading(readLock_);
    std::uint64_t at = 0;
    {
        const std::lock_guard guard(lock_);
        if (pager_.finished())
            return false;
        at = pager_.length();
    }
    // Read with the pager free: the pages known are shown meanwhile, whatever the read waits for.
    const std::string block = bytes_->read(at, maxBytes);
    const std::lock_guard guard(lock_);
    // An empty block ends the report just when complete is set; otherwise more may still come, and
    // true asks the caller to try again later.
    if (block.empty()) {
        if (complete)
            pager_.finish();
        return !complete;
    }
    pager_.feed(block);
    return true;
}

void PagedReport::readAll() {
    // Blocks of 1 MiB, so lock_ is free between them and pages can be shown meanwhile.
    while (readMore(1 << 20)) {
    }
}

bool PagedReport::finished() const {
    const std::lock_guard guard(lock_);
    return pager_.finished();
}

ByteRange PagedReport::head() const {
    const std::lock_guard guard(lock_);
    return pager_.head();
}

std::size_t PagedReport::pageCount() const {
    const std::lock_guard guard(lock_);
    return pager_.pageCount();
}

std::string PagedReport::pageText(std::size_t page) const {
    // Held during the byte reads as well; the page must be one already counted.
    const std::lock_guard guard(lock_);
    return pager_.pageText(page, *bytes_);
}

bool PagedReport::stream(const std::function<std::string(std::string text, bool withHead)>& fit,
                         const std::function<bool(std::string_view)>& write) const {
    // Finished, the pager no longer changes: only the bytes' reads are held, not the writes.
    if (!finished())
        return false;
    const auto read = [this](ByteRange range) {
        const std::lock_guard guard(lock_);
        return bytes_->read(range.begin, static_cast<std::size_t>(range.size()));
    };
    // The head and the pages' own parts adjoin, so the pieces given to fit make up the report's
    // bytes in order, without reopened tags or repeated headers.
    for (std::size_t page = 0; page < pager_.pageCount(); ++page) {
        const ByteRange own = pager_.ownPart(page);
        std::string text = page == 0 ? read(pager_.head()) + read(own) : read(own);
        // A source that returns fewer bytes than were counted ends the stream with false; what was
        // written before stays written.
        if (text.size() != (page == 0 ? pager_.head().size() : 0) + own.size())
            return false;
        if (!write(fit(std::move(text), page == 0)))
            return false;
    }
    return true;
}

// The task refers to the report, which must outlive it, but shares ownership of the stop flag.
// stop_ must be initialised before task_, whose lambda copies it.
PageCounting::PageCounting(PagedReport& report, std::size_t blockBytes)
    : stop_(std::make_shared<std::atomic<bool>>(false))
    , task_(platform::dispatch::async([&report, blockBytes, stop = stop_] {
        // The flag is looked at between blocks, so a stop takes effect after the block being read.
        while (!stop->load() && report.readMore(blockBytes)) {
        }
    })) {}

PageCounting::~PageCounting() {
    // Asked first, so that the task does not read the report to its end before it lets go.
    requestStop();
    task_.reset();
}

void PageCounting::requestStop() {
    stop_->store(true);
}

bool PageCounting::ended() const {
    return !task_.valid() || task_.ready();
}

// Does not ask for a stop: unless requestStop was called, it lasts until the report has been read.
void PageCounting::wait() {
    if (task_.valid())
        task_.wait();
}

} // namespace tavelon::ui
