#pragma once

// The camera RAW loader's side that meets LibRaw. LibRaw's header comes first: FreeImage's leaves out its own
// 64-bit integer types when LibRaw's are already there, and the two spell them differently.
#include <libraw/libraw.h>

#include "ov/raw_loader.h"

namespace ov {

/// Sets half_size, fbdd_noiserd and threshold of `params` from the flags; a group without a set bit leaves
/// LibRaw's value.
void apply_raw_load_flags(libraw_output_params_t& params, int flags);

/// LibRaw's input stream over a FreeImage I/O handle. Positions are counted from where the handle stood when
/// the stream was made, and the end is where the handle's data ends. The object only borrows `io` and
/// `handle`. One thread at a time.
class freeimage_raw_stream : public LibRaw_abstract_datastream {
public:
    freeimage_raw_stream(FreeImageIO* io, fi_handle handle);

    int valid() override;
    int read(void* buffer, size_t size, size_t count) override;
    int seek(INT64 offset, int origin) override;
    INT64 tell() override;
    INT64 size() override;
    /// The next byte, or -1 at the end.
    int get_char() override;
    /// Reads bytes up to and including a line feed, at most `size` − 1 of them, and ends the text with NUL;
    /// null when nothing could be read.
    char* gets(char* text, int size) override;
    /// Skips blanks, tabs and line feeds, reads up to the next NUL, blank, tab or line feed (at most 24
    /// characters) and parses that text with `format`; sscanf's result, 0 at the end.
    int scanf_one(const char* format, void* value) override;
    int eof() override;
    /// No JasPer stream: such files are not decoded.
    void* make_jas_stream() override;
    const char* fname() override;

private:
    FreeImageIO* io;
    fi_handle handle;
    long start = 0;
    long end = 0;
};

} // namespace ov
