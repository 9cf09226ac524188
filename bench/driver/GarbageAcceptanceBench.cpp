// How much random noise each scale type takes for a reading. Every type's scale object is given a link
// that serves 1 MB of random bytes (a fixed seed, so runs compare), in two ways:
//   flood    the bytes are all waiting at once, as from a line full of noise or a peer that floods;
//   answers  each request is answered by as many random bytes as the type's frame holds;
//   paced    (types that send unasked) the bytes arrive one a millisecond, as noise on a line at 9600 baud.
// Polled types are weighed with GetWeight until the bytes run out; an Ok result is a reading taken from
// noise. The reader-thread types (5, 15) read with their own thread and every event is such a reading.
// Two more tables come from a simulated scale that answers with its genuine frames:
//   damaged   one byte of every answer (or streamed frame) changed, at each position in turn, to a value
//             that is no digit and no sign (a digit for a digit is another genuine frame that only a check
//             byte could catch): the readings accepted that differ from the scale's;
//   recovery  1 KB and then 1 MB of random bytes arriving once, in front of an answer: the calls, from the
//             one that met the noise, until a reading is the scale's again.
// Time inside the exchanges is the link's own clock, so a run takes seconds, not the hours the budgets
// would add up to. `build/bench/bench_garbage [--megabytes N] [--seed S] [--answers N]`.
#include "AnsweringLink.h"
#include "IScalesEventSink.h"
#include "IScalesLink.h"
#include "IScalesObject.h"
#include "ScalesFactory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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

// The reading every simulated scale of the last two tables shows.
SimReading shownReading() {
    SimReading reading;
    reading.weight = 1.234;
    reading.price = 150.0;
    reading.cost = 185.1;
    return reading;
}

struct Outputs {
    ScalesResult result = ScalesResult::NoAnswer;
    double weight = 0, price = 0, cost = 0;
    bool Same(const Outputs& other) const {
        return weight == other.weight && price == other.price && cost == other.cost;
    }
};

Outputs weighOnce(IScalesObject& scale) {
    Outputs out;
    int stable = 0;
    out.result = scale.GetWeight(out.weight, out.price, out.cost, stable);
    return out;
}

// Changes one byte of every answer, at each position in turn, to a random value that is no digit or sign.
// Type 0 sends its digits as raw values 0-9, so those are its digits.
AnsweringLink::Damage oneByteChanged(int type, unsigned seed) {
    auto random = std::make_shared<std::mt19937>(seed);
    auto position = std::make_shared<std::size_t>(0);
    return [=](AnsweringLink::Bytes& bytes) {
        const std::size_t at = (*position)++ % bytes.size();
        std::uint8_t value = bytes[at];
        const auto allowed = [&](std::uint8_t v) {
            const bool digit = (v >= '0' && v <= '9') || (type == 0 && v <= 9);
            return v != bytes[at] && !digit && v != '+' && v != '-';
        };
        while (!allowed(value))
            value = static_cast<std::uint8_t>((*random)() & 0xFF);
        bytes[at] = value;
    };
}

struct Owned {
    std::unique_ptr<IScalesObject> scale;
    AnsweringLink* link = nullptr;
};

Owned answeringScale(int type) {
    Owned owned;
    owned.scale.reset(CreateScalesObject(type));
    auto scale = makeSimProtocol(type);
    scale->SetReading(shownReading());
    auto link = std::make_unique<AnsweringLink>(std::move(scale));
    owned.link = link.get();
    owned.scale->SetLink(std::move(link));
    owned.scale->SetLeaveConnect(1);
    return owned;
}

struct DamageTally {
    long calls = 0;
    long accepted = 0;
    long wrong = 0;
    bool readerEnded = false; // a reader thread stopped reading before the frames ran out
};

DamageTally weighDamaged(const TypeInfo& info, long answers, unsigned seed) {
    DamageTally tally;
    Owned owned = answeringScale(info.type);
    const Outputs genuine = weighOnce(*owned.scale);
    owned.link->SetDamage(oneByteChanged(info.type, seed));
    for (; tally.calls < answers; ++tally.calls) {
        const Outputs got = weighOnce(*owned.scale);
        if (got.result != ScalesResult::Ok)
            continue;
        ++tally.accepted;
        tally.wrong += got.Same(genuine) ? 0 : 1;
    }
    return tally;
}

// A reader type's events while its stream is damaged: every event whose text is not the genuine one's is
// a wrong reading. The reader pauses in real time after each event, so this takes a while per frame.
class GenuineSink : public IScalesEventSink {
public:
    void ExternalEvent(const std::string&, const std::string& message, const std::string& data) override {
        std::lock_guard lock(m_mutex);
        if (message != "NewData")
            return;
        if (m_genuine.empty())
            m_genuine = data;
        ++m_events;
        m_wrong += data == m_genuine ? 0 : 1;
    }
    long Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    long Wrong() {
        std::lock_guard lock(m_mutex);
        return m_wrong;
    }

private:
    std::mutex m_mutex;
    std::string m_genuine;
    long m_events = 0;
    long m_wrong = 0;
};

DamageTally readDamaged(const TypeInfo& info, long frames, unsigned seed) {
    GenuineSink sink;
    Owned owned = answeringScale(info.type);
    owned.scale->OpenPort("sim", 9600, &sink);
    // The first event is the genuine text; damage begins after it.
    for (int waited = 0; sink.Events() == 0 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    owned.link->SetDamage(oneByteChanged(info.type, seed));
    const auto start = owned.link->Elapsed();
    DamageTally tally;
    // The link's clock moves only while the reader reads; a clock standing for seconds is a reader gone.
    auto lastClock = owned.link->Elapsed();
    auto lastMove = Clock::now();
    while ((lastClock - start).count() < frames * AnsweringLink::kStreamPeriodMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const auto clock = owned.link->Elapsed(); clock != lastClock) {
            lastClock = clock;
            lastMove = Clock::now();
        } else if (Clock::now() - lastMove > std::chrono::seconds(3)) {
            tally.readerEnded = true;
            break;
        }
    }
    owned.scale.reset();
    tally.calls = frames;
    tally.accepted = std::max(0L, sink.Events() - 1);
    tally.wrong = sink.Wrong();
    return tally;
}

constexpr long kRecoveryCallLimit = 2000;

// Calls until the scale's reading again; kRecoveryCallLimit + 1 when not within the limit.
long recoverFromNoise(const TypeInfo& info, std::size_t noiseBytes, unsigned seed) {
    Owned owned = answeringScale(info.type);
    const Outputs genuine = weighOnce(*owned.scale);
    std::mt19937 random(seed);
    AnsweringLink::Bytes noise(noiseBytes);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random() & 0xFF);
    owned.link->AddNoise(noise);
    long calls = 1;
    for (; calls <= kRecoveryCallLimit; ++calls) {
        const Outputs got = weighOnce(*owned.scale);
        if (got.result == ScalesResult::Ok && got.Same(genuine))
            break;
    }
    return calls;
}

std::string recoveryText(long calls) {
    return calls > kRecoveryCallLimit ? ">" + std::to_string(kRecoveryCallLimit) : std::to_string(calls);
}

// Whether a type's frames can tell a damaged byte: a check byte, or fields that must be wholly numbers.
const char* checkOf(int type) {
    switch (type) {
    case 1:
        return "weight wholly a number; flags byte, no check";
    case 4:
    case 5:
        return "packed digits, no check";
    case 10:
    case 14:
        return "binary, no check";
    case 18:
        return "check byte";
    default:
        return "fields wholly numbers";
    }
}

void printDamagedTable(long answers, unsigned seed) {
    std::printf(
        "\nOne byte of every answer changed (no digit, no sign), %ld answers a type (%ld frames for the "
        "reader types 5 and 15)\n",
        answers, answers / 20);
    std::printf("%-5s | %9s %9s | %-15s | %s\n", "type", "accepted", "wrong", "wrong per 1000", "frames");
    for (const TypeInfo& info : kTypes) {
        const DamageTally t = info.kind == Kind::Reader ? readDamaged(info, answers / 20, seed)
                                                        : weighDamaged(info, answers, seed);
        std::printf("%-5d | %9ld %9ld | %15.1f | %s%s\n", info.type, t.accepted, t.wrong,
                    t.calls > 0 ? 1000.0 * static_cast<double>(t.wrong) / static_cast<double>(t.calls) : 0.0,
                    checkOf(info.type), t.readerEnded ? "; the reader stopped for good" : "");
    }
}

void printRecoveryTable(unsigned seed) {
    std::printf("\nCalls until the scale's own reading again after noise arriving once in front of an answer "
                "(goal: 2 at most)\n");
    std::printf("%-5s | %-8s | %-8s\n", "type", "1 KB", "1 MB");
    for (const TypeInfo& info : kTypes) {
        if (info.kind == Kind::Reader)
            continue;
        std::printf("%-5d | %-8s | %-8s\n", info.type,
                    recoveryText(recoverFromNoise(info, 1024, seed)).c_str(),
                    recoveryText(recoverFromNoise(info, 1024 * 1024, seed)).c_str());
    }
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
    long answersPerType = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "bench_garbage [--megabytes N] [--seed S] [--answers N]: how many readings each scale\n"
                "type takes from random bytes, how many wrong readings from answers with one byte\n"
                "changed, and how many calls it needs to read again after noise; prints three tables.\n");
            return 0;
        }
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--answers") == 0)
            answersPerType = std::atol(argv[i + 1]);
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
    printDamagedTable(answersPerType, seed);
    printRecoveryTable(seed);
    return 0;
}
