// Fuzz target: cutting the serial input into reply lines.
//
// The input is read as a stream of bytes arriving in pieces (the first byte sets the piece
// sizes). However the stream is cut, taking the complete lines each time and leaving the tail
// queued must give the same lines as taking the whole stream at once; no byte before the last LF
// is lost or seen twice, and every line is its LF-ended segment up to and including its first CR.
#include "fuzz_check.h"

#include "line_framing.h"
#include "wire_text.h"

#include <QStringList>

namespace {

QStringList linesInPieces(const QByteArray &stream, int pieceSize, QByteArray &left)
{
    QStringList lines;
    QByteArray queued;
    for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
        queued += stream.mid(at, pieceSize);
        const qsizetype complete = LineFraming::completeLength(queued);
        FUZZ_CHECK(complete >= 0 && complete <= queued.size());
        FUZZ_CHECK(complete == 0 || queued[complete - 1] == '\n');
        FUZZ_CHECK(!queued.mid(complete).contains('\n'));
        lines += LineFraming::replyLines(fromWireText(queued.first(complete)));
        queued.remove(0, complete);
    }
    left = queued;
    return lines;
}

void checkLines(const QByteArray &stream, const QStringList &lines)
{
    const QList<QByteArray> segments = stream.split('\n');
    FUZZ_CHECK(lines.size() == segments.size() - 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString segment = fromWireText(segments[i]);
        const qsizetype cr = segment.indexOf(u'\r');
        FUZZ_CHECK(lines[i] == (cr < 0 ? segment : segment.first(cr + 1)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int pieceSize = 1 + data[0] % 17;
    const QByteArray stream = FuzzInput::bytes(data + 1, size - 1);

    QByteArray leftWhole;
    const QStringList whole =
        linesInPieces(stream, int(qMax<qsizetype>(1, stream.size())), leftWhole);
    QByteArray leftPieces;
    const QStringList pieces = linesInPieces(stream, pieceSize, leftPieces);
    FUZZ_CHECK(whole == pieces);
    FUZZ_CHECK(leftWhole == leftPieces);
    FUZZ_CHECK(leftWhole == stream.mid(stream.lastIndexOf('\n') + 1));
    checkLines(stream, whole);
    return 0;
}
