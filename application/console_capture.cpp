#include "console_capture.h"

#include <iostream>
#include <mutex>
#include <streambuf>

namespace {

struct shared_text {
    std::mutex lock;
    std::string text;
    int users = 0;
};

// Lives for the whole process: a thread may still write through a stream's old buffer pointer while the
// capture ends.
shared_text& shared()
{
    static shared_text* s = new shared_text;
    return *s;
}

// No put area, so every write reaches these members and the lock covers all of them.
class capture_buffer : public std::streambuf {
public:
    std::streambuf* saved = nullptr; // the stream's own buffer, written to while not capturing
    bool capturing = false;

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return 0;
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> guard(shared().lock);
        if (capturing)
            shared().text.append(s, size_t(n));
        else if (saved != nullptr)
            return saved->sputn(s, n);
        return n;
    }
    int sync() override
    {
        std::lock_guard<std::mutex> guard(shared().lock);
        return !capturing && saved != nullptr ? saved->pubsync() : 0;
    }
};

capture_buffer& cout_buffer()
{
    static capture_buffer* b = new capture_buffer;
    return *b;
}

capture_buffer& cerr_buffer()
{
    static capture_buffer* b = new capture_buffer;
    return *b;
}

} // namespace

console_capture::console_capture()
{
    std::lock_guard<std::mutex> guard(shared().lock);
    if (shared().users++ > 0)
        return;
    for (auto [stream, buffer] : {std::pair{&std::cout, &cout_buffer()}, std::pair{&std::cerr, &cerr_buffer()}}) {
        buffer->saved = stream->rdbuf(buffer);
        buffer->capturing = true;
    }
}

console_capture::~console_capture()
{
    std::lock_guard<std::mutex> guard(shared().lock);
    if (--shared().users > 0)
        return;
    for (auto [stream, buffer] : {std::pair{&std::cout, &cout_buffer()}, std::pair{&std::cerr, &cerr_buffer()}}) {
        // A stream someone else has pointed elsewhere meanwhile is left alone.
        if (stream->rdbuf() == buffer)
            stream->rdbuf(buffer->saved);
        buffer->capturing = false;
    }
    shared().text.clear();
}

std::string console_capture::take()
{
    std::lock_guard<std::mutex> guard(shared().lock);
    std::string text;
    text.swap(shared().text);
    return text;
}

bool console_capture::empty() const
{
    std::lock_guard<std::mutex> guard(shared().lock);
    return shared().text.empty();
}
