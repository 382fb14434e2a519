#pragma once
// The progress window as long readings (the map's outline file) drive it. The main window's
// subsystem installs the functions; without them progress is simply not shown.
#include <QString>

#include <functional>

namespace brisca {

struct ProgressLink
{
    std::function<void(const QString &caption)> show; // shows the window with the bar at 0
    std::function<void(int twips)> setBarWidth;       // 0 .. 5000 twips for a complete load
    std::function<void()> hide;
};
ProgressLink &progressLink();
void ShowProgress(const QString &caption);
void SetProgressBarWidth(int twips);
void HideProgress();

} // namespace brisca
