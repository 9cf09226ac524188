#include "ReaderThread.h"

#include <algorithm>
#include <chrono>
#include <system_error>

bool ReaderThread::Start(std::function<void()> loop) {
    Stop();
    m_stop = false;
    m_endedByFailure = false;
    try {
        m_thread = std::thread(std::move(loop));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReaderThread::Stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ReaderThread::PauseUnlessStopped(int ms) const {
    // Against a deadline, so that the short sleeps that look at the flag do not add up to more.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !m_stop;
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10)));
}
