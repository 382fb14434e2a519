/*
 * Builds the one notifier on the first call to instance().
 */
#include "store/profile_notifier.h"

namespace brisca {

ProfileNotifier &ProfileNotifier::instance()
{
    static ProfileNotifier notifier;
    return notifier;
}

} // namespace brisca
