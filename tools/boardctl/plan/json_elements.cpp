/*
 * Finds where each board's element lies in a plan's JSON text without parsing the values. Skeleton
 * walks the bytes with one position, at_, and jsonBoardSlices drives it over a top-level array or
 * over the members of an object, looking for "boards". The result is byte ranges into the caller's
 * text, nothing being copied. Wherever the text does not have the expected shape the answer is no
 * value, not a partial list.
 */
#include "tools/boardctl/plan/json_elements.h"

namespace BoardCtl {

namespace {

// A cursor over the text. It finds extents only and does not check that a value is valid JSON:
// both kinds of bracket share one depth count, and a bare word may be any bytes. After a false
// return the position may be partway through a value, so the scan has to be given up.
class Skeleton
{
public:
    explicit Skeleton(QByteArrayView json) : json_(json) {}

    bool atEnd() const { return at_ >= json_.size(); }
    qsizetype at() const { return at_; }
    // The '\0' at the end equals none of the characters looked for, so callers need no end test
    // before take.
    char peek() const { return atEnd() ? '\0' : json_[at_]; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }

    // A string from its opening quote past its closing one.
    bool skipString()
    {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            const char c = json_[at_++];
            if (c == '\\') {
                if (atEnd())
                    return false;
                ++at_;
            } else if (c == '"') {
                return true;
            }
        }
        return false;
    }

    // One value's extent: a string, an object or array to its matching bracket (brackets inside
    // strings passed over), or a bare word or number up to the next delimiter.
    bool skipValue()
    {
        const char first = peek();
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            // For [1,[2]] the depth goes 1, 2, 1, 0, and the position is then just past the last
            // bracket.
            int depth = 0;
            while (!atEnd()) {
                const char c = peek();
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++at_;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype start = at_;
        while (!atEnd() && peek() != ',' && peek() != ']' && peek() != '}' && peek() != ' ' &&
               peek() != '\t' && peek() != '\n' && peek() != '\r')
            ++at_;
        // Nothing passed over means no value stood here, which is how array refuses "[1,]": after
        // the comma it finds "]" at once.
        return at_ > start;
    }

    // The elements of the array that starts here.
    bool array(std::vector<JsonSlice> *elements)
    {
        if (!take('['))
            return false;
        skipSpace();
        if (take(']'))
            return true;
        for (;;) {
            const qsizetype start = at_;
            if (!skipValue())
                return false;
            elements->push_back({start, at_ - start});
            skipSpace();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
            skipSpace();
        }
    }

    // Compares raw bytes with the quotes included, so text must be given with its quotes and
    // escapes are not resolved.
    bool keyIs(const JsonSlice &key, QByteArrayView text) const
    {
        return json_.sliced(key.start, key.size) == text;
    }

private:
    QByteArrayView json_;
    qsizetype at_ = 0;
};

} // namespace

// The ranges count from the start of json, a byte order mark included. For an object, others gets
// the range of each key, "boards" too, and of each value except the boards array; for a top-level
// array it is left as it was. It is added to as the scan goes, so it may be partly filled when no
// value is returned.
std::optional<std::vector<JsonSlice>> jsonBoardSlices(QByteArrayView json,
                                                      std::vector<JsonSlice> *others)
{
    // A byte order mark before the text is passed over, as the parser passes it over.
    const qsizetype offset = json.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    Skeleton text(json.sliced(offset));
    std::vector<JsonSlice> boards;
    bool found = false;
    text.skipSpace();
    if (text.peek() == '[') {
        found = text.array(&boards);
        if (!found)
            return std::nullopt;
    } else {
        if (!text.take('{'))
            return std::nullopt;
        text.skipSpace();
        if (!text.take('}')) {
            for (;;) {
                const JsonSlice key{text.at(), 0};
                if (!text.skipString())
                    return std::nullopt;
                const JsonSlice keySlice{key.start, text.at() - key.start};
                text.skipSpace();
                if (!text.take(':'))
                    return std::nullopt;
                text.skipSpace();
                // A key of another spelling ("boa\u0072ds") is the parser's to read: the slow way.
                const bool boardsKey = text.keyIs(keySlice, "\"boards\"");
                others->push_back({keySlice.start + offset, keySlice.size});
                // Only the first "boards" array is taken. A second one falls to the other branch,
                // since found is already true, and ends there with no value.
                if (boardsKey && text.peek() == '[' && !found) {
                    std::vector<JsonSlice> elements;
                    if (!text.array(&elements))
                        return std::nullopt;
                    boards = std::move(elements);
                    found = true;
                } else {
                    const qsizetype start = text.at();
                    if (!text.skipValue())
                        return std::nullopt;
                    others->push_back({start + offset, text.at() - start});
                    if (boardsKey)
                        return std::nullopt; // "boards" that is no array: the parser says what
                }
                text.skipSpace();
                if (text.take('}'))
                    break;
                if (!text.take(','))
                    return std::nullopt;
                text.skipSpace();
            }
        }
        // An object without a "boards" key, the empty one included, is no value, whereas an empty
        // boards array gives an empty list.
        if (!found)
            return std::nullopt;
    }
    text.skipSpace();
    // Anything but blanks after the closing bracket means the text is not one single document.
    if (!text.atEnd())
        return std::nullopt;
    // The scan counted from after the mark; with one, a start of 10 becomes 13. The ranges in
    // others had this added as they were stored.
    for (JsonSlice &slice : boards)
        slice.start += offset;
    return boards;
}

} // namespace BoardCtl
