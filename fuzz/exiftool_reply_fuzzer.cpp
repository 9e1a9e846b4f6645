// What the ExifTool process prints: the reply marker found in its output, and a read reply taken apart into
// tags.
#include "ov/exiftool_worker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char*>(data), int(size));
    const ov::reply_end end = ov::find_reply_end(output, "{ready7}");
    if (end.reply_length > output.size() || end.reply_length + end.marker_length > output.size())
        std::abort();
    ov::parse_tag_reply(end.reply_length < 0 ? output : output.left(end.reply_length));
    return 0;
}
