/*
 * Implements both turns over one mutex and one condition variable. A ScaleTurn waits until no
 * reload runs or waits and its scale is not busy, then marks it busy. A ReloadTurn counts itself
 * as waiting, waits out the running reload and sets the flag. The end of either turn wakes every
 * waiter, since each waits on a condition of its own.
 */
#include "CScalesListGate.h"

#include "CScalesManager.h"

CScalesListGate::ScaleTurn::ScaleTurn(CScalesListGate& gate, const CScalesManager& list, const char* text)
    : m_gate(gate) {
    std::unique_lock lock(gate.m_mutex);
    // The scale is looked for again at every wake-up: a reload in between may have replaced it.
    gate.m_changed.wait(lock, [&] {
        if (gate.m_reloading || gate.m_reloadsWaiting > 0)
            return false;
        m_scale = list.FindScales(text);
        // A text that no scale answers to needs no turn, so the call goes on at once with nothing
        // marked busy.
        return m_scale == nullptr || gate.m_busy.count(m_scale) == 0;
    });
    if (m_scale != nullptr)
        gate.m_busy.insert(m_scale);
}

CScalesListGate::ScaleTurn::~ScaleTurn() {
    {
        std::lock_guard lock(m_gate.m_mutex);
        if (m_scale != nullptr)
            m_gate.m_busy.erase(m_scale);
    }
    m_gate.m_changed.notify_all();
}

CScalesListGate::ReloadTurn::ReloadTurn(CScalesListGate& gate)
    : m_gate(gate) {
    std::unique_lock lock(gate.m_mutex);
    ++gate.m_reloadsWaiting;
    gate.m_changed.wait(lock, [&] { return !gate.m_reloading; });
    --gate.m_reloadsWaiting;
    gate.m_reloading = true;
}

CScalesListGate::ReloadTurn::~ReloadTurn() {
    {
        std::lock_guard lock(m_gate.m_mutex);
        m_gate.m_reloading = false;
    }
    m_gate.m_changed.notify_all();
}

void CScalesListGate::ReloadTurn::WaitUntilIdle(const IScalesObject* scale) {
    std::unique_lock lock(m_gate.m_mutex);
    m_gate.m_changed.wait(lock, [&] { return m_gate.m_busy.count(scale) == 0; });
}
