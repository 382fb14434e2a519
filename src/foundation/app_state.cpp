/*
 * Creates the single shared AppState on first use; all callers get the same object.
 */
#include "foundation/app_state.h"

namespace brisca {

AppState &appState()
{
    static AppState state;
    return state;
}

} // namespace brisca
