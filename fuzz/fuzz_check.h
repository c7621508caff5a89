// Shared pieces of the fuzz targets: turning the fuzzer's bytes into the texts the cores take,
// and a check that stops the run loudly, so libFuzzer keeps the input that broke a property.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace FuzzInput {

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Any sequence of UTF-16 code units, unpaired surrogates included: what a user can paste.
inline QString utf16(const std::uint8_t *data, std::size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    // Copied, not cast: the fuzzer's buffer need not be aligned for char16_t.
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

// The first byte chooses how the rest reads: as bytes off the wire (each its Windows-1252
// character) or as raw UTF-16. Both shapes reach the cores in the program.
QString text(const std::uint8_t *data, std::size_t size);

} // namespace FuzzInput
