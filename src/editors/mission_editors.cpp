#include "editors/mission_editors.h"

#include "editors/mission_editor.h"
#include "editors/runway.h"
#include "editors/wypt_path.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

void RegisterMissionEditors()
{
    auto &registry = WindowRegistry::instance();
    registry.registerWindow(windows::Mission, [] { return new MissionEditor; });
    registry.registerWindow(windows::WyptPath, [] { return new WyptPathEditor; });
    registry.registerWindow(windows::Runway, [] { return new RunwayEditor; });
}

} // namespace brisca
