/*
 * Passes progress calls on to the functions installed in one shared link. A call whose function is
 * not set does nothing.
 */
#include "base/progress.h"

namespace brisca {

ProgressLink &progressLink()
{
    static ProgressLink link;
    return link;
}

void ShowProgress(const QString &caption)
{
    if (progressLink().show)
        progressLink().show(caption);
}

void SetProgressBarWidth(int twips)
{
    if (progressLink().setBarWidth)
        progressLink().setBarWidth(twips);
}

void HideProgress()
{
    if (progressLink().hide)
        progressLink().hide();
}

} // namespace brisca
