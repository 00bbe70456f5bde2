/*
 * Routes log lines from the level helpers through Write, which hands each line to the sink, if one
 * is set, and then to either the innermost capture or standard error.
 */
#include "engine/Log.h"

#include <cstdio>

namespace Engine {
namespace {
// Process-wide: lines come from start-up before any runtime exists, and from other threads.
LogCapture* g_capture = nullptr;
Log::Sink g_sink;
// Which SetSink the sink is from, so a game that ends clears only the sink it set itself.
int g_sinkId = 0;
} // namespace

const char* ToString(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
    }
    return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(const std::exception& error) { Write(LogLevel::Exception, error.what()); }

void Log::Write(LogLevel level, std::string_view text)
{
    LogLine line{level, std::string(text)};
    if (g_sink)
        g_sink(line);
    if (g_capture) {
        // Moved only now, because the sink above reads the line first.
        g_capture->_lines.push_back(std::move(line));
        return;
    }
    // A string_view need not end in a null, so its length goes in as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

int Log::SetSink(Sink sink)
{
    g_sink = std::move(sink);
    return ++g_sinkId;
}

void Log::ClearSink(int id)
{
    // After one SetSink returned 1 and the next 2, ClearSink(1) changes nothing.
    if (id == g_sinkId)
        g_sink = nullptr;
}

// Each capture remembers the one it displaced, so captures must end in the reverse order of their
// start; otherwise g_capture could be left pointing at a destroyed one.
LogCapture::LogCapture() : _outer(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _outer; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const
{
    for (const auto& line : _lines)
        if (line.Level == level && line.Text.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const
{
    std::size_t n = 0;
    for (const auto& line : _lines)
        n += line.Level == level ? 1 : 0;
    return n;
}

} // namespace Engine
