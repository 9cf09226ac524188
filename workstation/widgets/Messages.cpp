/*
 * Keeps one installed pointer and falls back to a process-wide BoxMessages. Scope saves the
 * pointer it replaces and restores it on destruction, so nested scopes unwind in reverse order.
 */
#include "Messages.h"

#include "BoxMessages.h"

namespace {

Messages*& installed() {
    static Messages* messages = nullptr;
    return messages;
}

} // namespace

Messages& Messages::current() {
    static BoxMessages boxes;
    Messages* messages = installed();
    return messages ? *messages : boxes;
}

void Messages::install(Messages* messages) {
    installed() = messages;
}

Messages::Scope::Scope(Messages& messages)
    : before(installed()) {
    installed() = &messages;
}

Messages::Scope::~Scope() {
    installed() = before;
}
