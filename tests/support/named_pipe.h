#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing {

// A named pipe made in place of a file, and a watch over it: a reader that opens or reads it and
// waits for a writer would hold the test for ever, so after `patience` the watch comes as a writer
// and leaves at once, which lets the reader go with nothing read; a writer that waits for a reader
// is let go by the watch coming as a reader, which stays and takes what is written. heldAReader()
// and heldAWriter() then say that one had waited. Named pipes are a POSIX thing: made() is false
// elsewhere.
class NamedPipeInPlace {
public:
    explicit NamedPipeInPlace(QString path, std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~NamedPipeInPlace();
    NamedPipeInPlace(const NamedPipeInPlace &) = delete;
    NamedPipeInPlace &operator=(const NamedPipeInPlace &) = delete;

    bool made() const { return m_made; }
    bool heldAReader() const { return m_released.load(); }
    bool heldAWriter() const { return m_writerReleased.load(); }

private:
    void watch(std::chrono::milliseconds patience);

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_released { false };
    std::atomic<bool> m_writerReleased { false };
    std::mutex m_lock;
    std::condition_variable m_over;
    bool m_done = false;
    std::thread m_watch;
};

} // namespace testing
