#pragma once

#include <functional>

class PackingAlerts;

// Runs what a scale reading, a timer or the automatic trigger started, the counterpart of runHandler for
// what no person started: while the body runs, the installed Messages is one that has no box (its lines
// go to the alert area, its questions are answered "no" unasked), and a failure is written to the error
// log and told in the alert area once. Since every box and dialog of the program goes through Messages,
// nothing the body reaches can open one or wait on a person. Returns false when the body failed.
bool runAutomatically(PackingAlerts& alerts, const std::function<void()>& body);
