// Where the boards of a JSON plan are in its text: the elements of the top-level array, or of the
// "boards" array of a top-level object, found without building the document, so that a long plan
// is parsed one board at a time rather than held whole as a document beside its rows.
#pragma once

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace BoardCtl {

struct JsonSlice
{
    qsizetype start = 0;
    qsizetype size = 0;
};

// The byte ranges of the boards, in order. Only the skeleton around them is read here (brackets,
// commas, the top-level object's keys and the extent of its other values); what each range holds
// is for a JSON parser to check, as are the keys and other values' ranges given in `others`. No
// value when the skeleton is not plain JSON of that shape (the whole text is then parsed as one,
// for its own verdict).
std::optional<std::vector<JsonSlice>> jsonBoardSlices(QByteArrayView json,
                                                      std::vector<JsonSlice> *others);

} // namespace BoardCtl
