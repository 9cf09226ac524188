#pragma once

#include "IScalesLink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// How a polled type's answer is gathered from the link.
struct FrameSpec {
    // Bytes of a fixed-length frame, or the most a terminated frame may hold.
    std::size_t size = 0;
    // When not empty, nothing is kept until one read of a single byte brings one of these.
    std::vector<std::uint8_t> startBytes;
    // When not empty, collection ends as soon as more than terminatedAfter bytes are held and the held
    // bytes end with these.
    std::vector<std::uint8_t> terminator;
    std::size_t terminatedAfter = 0;
    // Streaming synchronisation: a wrong start byte costs 1 from the budget and no wait, as the scale
    // keeps talking and the next byte is already there.
    bool streamSync = false;

    // A frame of exactly size bytes, begun by one of the start bytes when any are given.
    static FrameSpec Fixed(std::size_t size, std::vector<std::uint8_t> start = {}) {
        FrameSpec spec;
        spec.size = size;
        spec.startBytes = std::move(start);
        return spec;
    }
    // At most size bytes, ended by the terminator once more than after bytes are held.
    static FrameSpec Terminated(std::size_t size, std::vector<std::uint8_t> end, std::size_t after) {
        FrameSpec spec;
        spec.size = size;
        spec.terminator = std::move(end);
        spec.terminatedAfter = after;
        return spec;
    }
    // A streamed frame of size bytes, synchronised on its start byte.
    static FrameSpec Streamed(std::size_t size, std::uint8_t start) {
        FrameSpec spec = Fixed(size, {start});
        spec.streamSync = true;
        return spec;
    }
};

// Budget charged for a step that found nothing; such a step waits up to as long for bytes to arrive.
inline constexpr int kCollectStepMs = 50;

// Collects one frame against the budget (milliseconds, decreased here so that types sharing one budget
// across attempts can pass the same variable). Returns the bytes held: fewer than spec.size when the
// budget ran out. Every step that brings nothing costs kCollectStepMs, whether the wait for the link ended
// early because bytes arrived or not, so a silent link costs its whole budget in equal steps.
std::vector<std::uint8_t> CollectFrame(IScalesLink& link, const FrameSpec& spec, int& budget);

// Reads and discards until a read returns nothing. Stops after a bound (16 MB) so that a peer that never
// stops talking cannot hold the caller forever. When nothing waits this is one read that returns at once.
void DrainInput(IScalesLink& link);

// Writes the whole request; the link's own count or code.
int WriteBytes(IScalesLink& link, const std::vector<std::uint8_t>& bytes);

// The fixed pauses of the protocols (after a command, between the two halves of a request).
void PauseMs(IScalesLink& link, int ms);

// The bytes of a stream that a scale sends unasked, kept from one read to the next so that the newest
// whole frame can be taken however many older ones arrived before it: a reading is what the scale shows
// now, never what it showed while nobody was listening.
class StreamBuffer {
public:
    // Whether `frame` (frameSize bytes) is a whole frame of the type.
    using IsFrame = bool (*)(const std::uint8_t* frame);

    // sharedTail: how many of a frame's last bytes are also the first bytes of the next one (a frame
    // collected from the line end before it through its own line end shares that line end).
    StreamBuffer(std::size_t frameSize, IsFrame isFrame, std::size_t sharedTail = 0);

    // Reads everything that is waiting now (up to a bound that a flood cannot stretch); the count read.
    std::size_t ReadWaiting(IScalesLink& link);
    // The newest whole frame held: it and everything before it leave the buffer. When none is held, only
    // the bytes that may still begin one stay. `dropped` counts the bytes let go without a frame.
    std::optional<std::vector<std::uint8_t>> TakeNewest(std::size_t& dropped);
    void Clear() { m_held.clear(); }

private:
    std::size_t m_frameSize;
    IsFrame m_isFrame;
    std::size_t m_sharedTail;
    std::vector<std::uint8_t> m_held;
    std::size_t m_trimmed = 0; // let go by ReadWaiting since the last TakeNewest
};

// How a reader thread shares the link: every use of it under `lock`, and an end, without a frame, as soon
// as `stop` is set. `beforeRead` runs before every read (a command waiting to be written).
struct StreamReadHooks {
    std::recursive_mutex* lock = nullptr;
    const std::atomic<bool>* stop = nullptr;
    std::function<void()> beforeRead;
};

// The newest whole frame of a stream: at once when one is held or waiting, else the first to become whole
// while the budget lasts. A step that brings nothing costs kCollectStepMs as in CollectFrame; every byte
// that can begin no frame costs 1, as a wrong start byte does in streaming synchronisation, so noise ends
// the collection as surely as silence does.
std::optional<std::vector<std::uint8_t>> CollectNewestFrame(IScalesLink& link, StreamBuffer& stream,
                                                            int& budget, const StreamReadHooks& hooks = {});

// Begins a reading of a stream that has run on while nobody read (a link kept open between calls): what
// waits in the input is read, so that its newest whole frame is the reading. A backlog larger than a
// line's input buffer surely keeps is let go instead, as a full buffer drops the newest bytes and the
// last frame held may be long past; the next frame to arrive is then the reading.
void BeginStreamedReading(IScalesLink& link, StreamBuffer& stream);
