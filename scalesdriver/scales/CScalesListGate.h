#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

class CScalesManager;
class IScalesObject;

// Lets many threads call into one scale list. A call has its scale to itself, while calls on other scales
// run beside it: a scale that makes its caller wait out a silent line holds up nobody else. A reload of
// the list waits only for the calls in progress; calls that arrive after it wait behind it, so callers
// that never pause cannot keep it out. A call waiting for its scale holds nothing, so a reload waits at
// most one exchange.
class CScalesListGate {
public:
    // Held by a call on the scale answering to `text` in `list` (or on none, when none answers).
    class ScaleTurn {
    public:
        ScaleTurn(CScalesListGate& gate, const CScalesManager& list, const char* text);
        ~ScaleTurn();
        ScaleTurn(const ScaleTurn&) = delete;
        ScaleTurn& operator=(const ScaleTurn&) = delete;

    private:
        CScalesListGate& m_gate;
        const IScalesObject* m_scale = nullptr;
    };

    // Held by a reload: no call is in progress while it is held.
    class ReloadTurn {
    public:
        explicit ReloadTurn(CScalesListGate& gate);
        ~ReloadTurn();
        ReloadTurn(const ReloadTurn&) = delete;
        ReloadTurn& operator=(const ReloadTurn&) = delete;

    private:
        CScalesListGate& m_gate;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;          // calls in progress
    int m_reloadsWaiting = 0; // reloads waiting for them to end
    bool m_reloading = false;
    std::set<const IScalesObject*> m_busy;
};
