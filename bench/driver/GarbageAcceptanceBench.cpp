// How much random noise each scale type takes for a reading. Every type's scale object is given a link
// that serves 1 MB of random bytes (a fixed seed, so runs compare), in two ways:
//   flood    the bytes are all waiting at once, as from a line full of noise or a peer that floods;
//   answers  each request is answered by as many random bytes as the type's frame holds;
//   paced    (types that send unasked) the bytes arrive one a millisecond, as noise on a line at 9600 baud.
// Polled types are weighed with GetWeight until the bytes run out; an Ok result is a reading taken from
// noise. The reader-thread types (5, 15) read with their own thread and every event is such a reading.
// Time inside the exchanges is the link's own clock, so a run takes seconds, not the hours the budgets
// would add up to. Prints one table: `build/bench/bench_garbage [--megabytes N] [--seed S]`.
#include "IScalesEventSink.h"
#include "IScalesLink.h"
#include "IScalesObject.h"
#include "ScalesFactory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { Flood, Answers, Paced };

// Serves a fixed block of bytes. In answers mode a write releases the next `answerSize` of them.
class NoiseLink : public IScalesLink {
public:
    NoiseLink(const std::vector<std::uint8_t>& noise, Mode mode, std::size_t answerSize)
        : m_noise(noise)
        , m_mode(mode)
        , m_answerSize(answerSize)
        , m_released(mode == Mode::Flood ? noise.size() : 0) {}

    ScalesResult OpenCom(const std::string&) override {
        std::lock_guard lock(m_mutex);
        m_open = true;
        return ScalesResult::Ok;
    }
    ScalesResult OpenTcp(const std::string&, int) override { return OpenCom({}); }
    void Close() override {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    int Read(std::uint8_t* buffer, std::size_t count) override {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return 0;
        Release();
        const std::size_t n = std::min(count, m_released - m_position);
        std::memcpy(buffer, m_noise.data() + m_position, n);
        m_position += n;
        return static_cast<int>(n);
    }
    int Write(const std::uint8_t*, std::size_t count) override {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return kWriteClosed;
        if (m_mode == Mode::Answers)
            m_released = std::min(m_noise.size(), m_released + m_answerSize);
        return static_cast<int>(count);
    }
    ScalesResult SetBaudRate(int) override { return ScalesResult::Ok; }
    ScalesResult SetParity(int) override { return ScalesResult::Ok; }
    ScalesResult SetByteSize(int) override { return ScalesResult::Ok; }
    ScalesResult SetStopBits(int) override { return ScalesResult::Ok; }
    int GetLinkState() const override {
        std::lock_guard lock(m_mutex);
        return m_open ? kLinkOpen : kLinkClosed;
    }
    bool WaitReadable(int timeoutMs) override {
        std::lock_guard lock(m_mutex);
        Release();
        if (m_open && m_position < m_released)
            return true;
        m_clock += std::chrono::milliseconds(timeoutMs);
        Release();
        return m_open && m_position < m_released && m_mode == Mode::Paced;
    }
    Clock::time_point Now() const override {
        std::lock_guard lock(m_mutex);
        return m_clock;
    }
    void Pause(int ms) override {
        std::lock_guard lock(m_mutex);
        m_clock += std::chrono::milliseconds(ms);
    }

    // Paced: one byte for every millisecond of the link's clock.
    void Release() {
        if (m_mode == Mode::Paced)
            m_released = std::min<std::size_t>(
                m_noise.size(),
                std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.time_since_epoch()).count());
    }

    std::size_t Position() const {
        std::lock_guard lock(m_mutex);
        return m_position;
    }
    bool Exhausted() const { return Position() >= m_noise.size(); }

private:
    mutable std::mutex m_mutex;
    const std::vector<std::uint8_t>& m_noise;
    Mode m_mode;
    std::size_t m_answerSize;
    std::size_t m_released;
    std::size_t m_position = 0;
    bool m_open = false;
    Clock::time_point m_clock{};
};

class CountingSink : public IScalesEventSink {
public:
    void ExternalEvent(const std::string&, const std::string&, const std::string& data) override {
        std::lock_guard lock(m_mutex);
        ++m_count;
        if (m_examples.size() < 3)
            m_examples.push_back(data);
    }
    long Count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    std::vector<std::string> Examples() {
        std::lock_guard lock(m_mutex);
        return m_examples;
    }

private:
    std::mutex m_mutex;
    long m_count = 0;
    std::vector<std::string> m_examples;
};

struct Tally {
    long calls = 0;
    long accepted = 0;
    std::vector<std::string> examples;
};

enum class Kind { Polled, Streamed, Reader };

struct TypeInfo {
    int type;
    std::size_t frameSize; // what one answer holds in answers mode
    Kind kind;
};

const TypeInfo kTypes[] = {
    {0, 18, Kind::Polled},  {1, 10, Kind::Polled},   {2, 14, Kind::Polled},   {3, 12, Kind::Polled},
    {4, 7, Kind::Polled},   {5, 7, Kind::Reader},    {7, 14, Kind::Polled},   {8, 13, Kind::Polled},
    {9, 16, Kind::Polled},  {10, 2, Kind::Polled},   {11, 30, Kind::Polled},  {12, 14, Kind::Polled},
    {13, 38, Kind::Polled}, {14, 18, Kind::Polled},  {15, 25, Kind::Reader},  {16, 300, Kind::Polled},
    {17, 17, Kind::Polled}, {18, 9, Kind::Streamed}, {19, 23, Kind::Streamed}};

constexpr std::size_t kReaderPacedBytes = 128 * 1024;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

Tally weighPolled(const TypeInfo& info, const std::vector<std::uint8_t>& noise, Mode mode) {
    Tally tally;
    std::unique_ptr<IScalesObject> scale(CreateScalesObject(info.type));
    auto owned = std::make_unique<NoiseLink>(noise, mode, info.frameSize);
    NoiseLink* link = owned.get();
    scale->SetLink(std::move(owned));
    while (!link->Exhausted()) {
        const std::size_t before = link->Position();
        double weight = 0, price = 0, cost = 0;
        int stable = 0;
        const ScalesResult result = scale->GetWeight(weight, price, cost, stable);
        ++tally.calls;
        if (result == ScalesResult::Ok) {
            ++tally.accepted;
            if (tally.examples.size() < 3)
                tally.examples.push_back(number(weight));
        }
        // A call that took nothing would take nothing for ever (answers mode with a type that sent no
        // request it could answer).
        if (link->Position() == before && (mode == Mode::Flood || tally.calls > 1000))
            break;
    }
    return tally;
}

// A reader thread reads until the noise is gone. Type 5 ends its reader on a display position that is no
// digit, as it must; the scale is opened again then, as a host would, and every opening counts as a call.
Tally readWithThread(const TypeInfo& info, const std::vector<std::uint8_t>& noise, Mode mode) {
    Tally tally;
    CountingSink sink;
    std::unique_ptr<IScalesObject> scale(CreateScalesObject(info.type));
    auto owned = std::make_unique<NoiseLink>(noise, mode, info.frameSize);
    NoiseLink* link = owned.get();
    scale->SetLink(std::move(owned));
    scale->OpenPort("noise", 9600, &sink);
    tally.calls = 1;
    std::size_t lastPosition = 0;
    auto lastMove = Clock::now();
    while (!link->Exhausted()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::size_t position = link->Position();
        if (position != lastPosition) {
            lastPosition = position;
            lastMove = Clock::now();
        } else if (Clock::now() - lastMove > std::chrono::milliseconds(300)) {
            scale->OpenPort("noise", 9600, &sink);
            ++tally.calls;
            lastMove = Clock::now();
        }
    }
    scale.reset(); // joins the reader
    tally.accepted = sink.Count();
    tally.examples = sink.Examples();
    return tally;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& t : texts)
        all += (all.empty() ? "" : ", ") + ("\"" + t + "\"");
    return all;
}

} // namespace

int main(int argc, char** argv) {
    double megabytes = 1.0;
    unsigned seed = 24;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("bench_garbage [--megabytes N] [--seed S]: how many readings each scale type takes\n"
                        "from random bytes, through its real exchange; prints one table.\n");
            return 0;
        }
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    }
    std::vector<std::uint8_t> noise(static_cast<std::size_t>(megabytes * 1024 * 1024));
    std::mt19937 random(seed);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random() & 0xFF);

    std::printf("Readings taken from %.1f MB of random bytes (seed %u)\n", megabytes, seed);
    std::printf("%-5s | %-22s | %-22s | %s\n", "type", "flood: calls accepted",
                "answers|paced: calls accepted", "first readings taken");
    std::printf("(paced runs of the reader types 5 and 15 take the first %zu KB only)\n",
                kReaderPacedBytes / 1024);
    for (const TypeInfo& info : kTypes) {
        if (info.kind != Kind::Polled) {
            const bool reader = info.kind == Kind::Reader;
            const Tally flood =
                reader ? readWithThread(info, noise, Mode::Flood) : weighPolled(info, noise, Mode::Flood);
            // A reader that found nothing pauses in real time, so its paced run takes the first part only.
            const std::vector<std::uint8_t> readerPart(
                noise.begin(), noise.begin() + static_cast<long>(std::min(noise.size(), kReaderPacedBytes)));
            const Tally paced = reader ? readWithThread(info, readerPart, Mode::Paced)
                                       : weighPolled(info, noise, Mode::Paced);
            std::vector<std::string> examples = flood.examples;
            examples.insert(examples.end(), paced.examples.begin(), paced.examples.end());
            examples.resize(std::min<std::size_t>(examples.size(), 3));
            std::printf("%-5d | %9ld %12ld | %9ld %12ld | %s (paced)\n", info.type, flood.calls,
                        flood.accepted, paced.calls, paced.accepted, joined(examples).c_str());
            continue;
        }
        const Tally flood = weighPolled(info, noise, Mode::Flood);
        const Tally answers = weighPolled(info, noise, Mode::Answers);
        std::vector<std::string> examples = flood.examples;
        examples.insert(examples.end(), answers.examples.begin(), answers.examples.end());
        examples.resize(std::min<std::size_t>(examples.size(), 3));
        std::printf("%-5d | %9ld %12ld | %9ld %12ld | %s\n", info.type, flood.calls, flood.accepted,
                    answers.calls, answers.accepted, joined(examples).c_str());
    }
    return 0;
}
