// Captures the layer's trace of what runs while it lives.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gphost/harness.hpp"

class TraceCapture {
public:
    explicit TraceCapture(gphost::Harness &h) : f_(open_memstream(&buf_, &len_)) {
        h.set_trace(true);
        gphost::set_trace_stream(f_);
    }
    ~TraceCapture() {
        // The layer must let go of the stream before it is closed, and the buffer is freed last
        // because fclose still writes to it.
        gphost::set_trace_stream(nullptr);
        std::fclose(f_);
        std::free(buf_);
    }
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;
    std::string text() {
        // open_memstream brings buf_ and len_ up to date only on a flush or close.
        std::fflush(f_);
        return std::string(buf_, len_);
    }
    std::size_t count(const std::string &what) {
        std::string t = text();
        std::size_t n = 0;
        // Advancing by one also counts overlapping matches: "aa" occurs twice in "aaa".
        for (std::size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
        return n;
    }

private:
    char *buf_ = nullptr;
    std::size_t len_ = 0;
    // Must stay declared after buf_ and len_, whose initializers would otherwise overwrite what
    // open_memstream stored.
    std::FILE *f_;
};
