#pragma once

#include "IScalesLink.h"

#include <cstddef>
#include <cstdint>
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

// Reads and discards until a read returns nothing (reads of up to chunk bytes). Stops after a bound so
// that a peer that never stops talking cannot hold the caller forever.
void DrainInput(IScalesLink& link, std::size_t chunk);

// Writes the whole request; the link's own count or code.
int WriteBytes(IScalesLink& link, const std::vector<std::uint8_t>& bytes);

// The fixed pauses of the protocols (after a command, between the two halves of a request).
void PauseMs(IScalesLink& link, int ms);
