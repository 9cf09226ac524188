#pragma once

#include <functional>

// Runs a handler body so that no exception reaches Qt's event loop: a data error or any other
// exception is shown in the standard error box instead. Returns false when the body failed.
bool runHandler(const std::function<void()>& body);
