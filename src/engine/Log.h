#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* ToString(LogLevel level);

struct LogLine {
    LogLevel Level;
    std::string Text;
};

// The engine's log. Lines go to standard error unless a capture is active; a test opens a
// LogCapture to read what the code under test said.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Exception(const std::exception& error);
    static void Write(LogLevel level, std::string_view text);

    // A sink sees every line, whether or not a capture is active (the window build's file log).
    // One sink at a time; its owner takes it out by the number SetSink returned, so a
    // session that ends cannot take out the sink another session has set since.
    using Sink = std::function<void(const LogLine&)>;
    static int SetSink(Sink sink);
    // Removes the sink `id` names; nothing when another sink has been set since.
    static void ClearSink(int id);
};

// Collects every log line written while it lives and keeps them off standard error.
// Captures nest: the innermost one receives the lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
    LogCapture* _outer;
};

} // namespace Engine
