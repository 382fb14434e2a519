#pragma once
// Makes the unit, unit type and runway editors known to the window registry.
namespace brisca {

void RegisterRecordEditors();

} // namespace brisca
