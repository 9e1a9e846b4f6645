#pragma once

#include <string>

/// Captures std::cout and std::cerr into one text, interleaved in the order written. Any thread may write
/// to the streams; every write and `take` hold one lock, so nothing is lost or torn. While instances exist
/// the streams write into the capture; the last one to go gives the streams their buffers back (under the
/// lock), and a writer still holding the capture's buffer then reaches the stream's own buffer.
class console_capture {
public:
    console_capture();
    ~console_capture();
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    /// The text captured so far, which is emptied.
    std::string take();
    bool empty() const;
};
