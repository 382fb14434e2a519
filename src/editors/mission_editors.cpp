#include "editors/mission_editors.h"

#include "editors/mission_editor.h"
#include "editors/runway_editor.h"
#include "editors/waypoint_path_editor.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

void RegisterMissionEditors()
{
    auto &registry = WindowRegistry::instance();
    registry.registerWindow(windows::Mission, [] { return new MissionEditor; });
    registry.registerWindow(windows::WyptPath, [] { return new WaypointPathEditor; });
    registry.registerWindow(windows::Runway, [] { return new RunwayEditor; });
}

} // namespace brisca
