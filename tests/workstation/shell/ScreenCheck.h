#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// What a person sees of a window: every control on the screen, in room of its own, with its text whole.
// Each problem is one line naming the control ("QPushButton sBitBtn2 at 412,230 150x20: ...").
namespace ScreenCheck {

// The window's frame lies outside its screen's free area; controls cut off by their parent or with no
// room (a scroll area's contents are reachable and count as inside); named controls overlapping a named
// sibling; texts of labels, buttons, check boxes, group titles, lists and column headers cut short (a
// column as wide as ColumnFit::WidestColumn is wide enough); fields narrower than ten characters or than
// their longest text.
QStringList problems(QWidget& window);

// The same on every tab of every tab widget in the window, each tab shown in turn (and handed to
// `shown` by its number, for a screenshot); the tabs shown before are shown again afterwards.
QStringList problemsOnEveryTab(QWidget& window, const std::function<void(int)>& shown = {});

} // namespace ScreenCheck
