#include "editors/record_editors.h"

#include "editors/unit_editor.h"
#include "editors/unit_type_editor.h"
#include "editors/formation_editor.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

void RegisterRecordEditors()
{
    auto &registry = WindowRegistry::instance();
    registry.registerWindow(windows::Unit, [] { return new UnitEditor; });
    registry.registerWindow(windows::UnitTypes, [] { return new UnitTypeEditor; });
    RegisterFormationEditor();
}

} // namespace brisca
