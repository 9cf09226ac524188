#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

class CScalesManager;
class IScalesObject;

// Lets many threads call into one scale list. A call has its scale to itself, while calls on other scales
// run beside it: a scale that makes its caller wait out a silent line holds up nobody else. A call finds
// its scale once, under the gate, and then works on that scale alone, never on the list. A reload swaps
// the list without waiting for the calls in progress: it waits only for the calls on the scales it is
// about to close (WaitUntilIdle), so a slow call on a scale whose settings did not change holds up
// nothing. Calls that arrive while a reload waits or runs wait behind it, so callers that never pause
// cannot keep it out.
class CScalesListGate {
public:
    // Held by a call on the scale answering to `text` in `list` (or on none, when none answers).
    class ScaleTurn {
    public:
        ScaleTurn(CScalesListGate& gate, const CScalesManager& list, const char* text);
        ~ScaleTurn();
        ScaleTurn(const ScaleTurn&) = delete;
        ScaleTurn& operator=(const ScaleTurn&) = delete;

        // The scale the call is on, null when none answers; it stays alive until the turn ends.
        IScalesObject* Scale() const { return m_scale; }

    private:
        CScalesListGate& m_gate;
        IScalesObject* m_scale = nullptr;
    };

    // Held by a reload: no call begins while it is held.
    class ReloadTurn {
    public:
        explicit ReloadTurn(CScalesListGate& gate);
        ~ReloadTurn();
        ReloadTurn(const ReloadTurn&) = delete;
        ReloadTurn& operator=(const ReloadTurn&) = delete;

        // Waits until no call is on the scale, before the reload closes it.
        void WaitUntilIdle(const IScalesObject* scale);

    private:
        CScalesListGate& m_gate;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reloadsWaiting = 0; // reloads waiting for the one running
    bool m_reloading = false;
    std::set<const IScalesObject*> m_busy;
};
