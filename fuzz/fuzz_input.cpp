// The fuzz targets' reading of their input as text.
#include "fuzz/fuzz_check.h"

#include "protocol/wire_text.h"

namespace FuzzInput {

QString text(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return QString();
    const bool asUtf16 = data[0] & 1;
    return asUtf16 ? utf16(data + 1, size - 1) : fromWireText(bytes(data + 1, size - 1));
}

} // namespace FuzzInput
