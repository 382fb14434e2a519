#pragma once
// The runway editor: one runway section at a time, filled from the runways catalogue of the
// settings file when a known 4-character identifier is typed or picked in Id.
#include "editors/coordinate_box.h"
#include "editors/record_editor.h"

class QComboBox;
class QLineEdit;

namespace brisca {

class RunwayEditor final : public RecordEditor
{
    Q_OBJECT
public:
    explicit RunwayEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

private:
    void fillIdList();
    void fillFromCatalogue();

    QComboBox *m_id;
    QLineEdit *m_heading, *m_unitsAcross, *m_baseAlt;
    CoordinateBox *m_baseLat, *m_baseLon;
    QLineEdit *m_toStart, *m_toStop, *m_ldgStart, *m_ldgTouch, *m_ldgStop;
};

} // namespace brisca
