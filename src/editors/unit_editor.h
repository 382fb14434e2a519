#pragma once
// The unit editor: one unit section at a time, with the unit type picker, the jump to the
// unit's type and Duplicate.
#include "editors/coordinate_box.h"
#include "editors/record_editor.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brisca {

class UnitEditor final : public RecordEditor, public PositionTarget
{
    Q_OBJECT
public:
    explicit UnitEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // A position picked on the map; counts as typing into PLat and PLong.
    void setPosition(const QString &latitude, const QString &longitude) override;
    bool hasPosition() const override;
    // The cDup button.
    void duplicate();
    // Lists the mission's unit types in UName again, keeping what the box shows and its edit
    // flags. Runs when the mission changes on the disk (missionChanged).
    void refreshTypeList();

protected:
    void missionChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The UName items: the mission's unit types, sorted.
    QStringList typeListItems() const;
    void fillTypeList();
    void pickType(int item);

    QLineEdit *m_id, *m_typeId, *m_alt, *m_pbh, *m_speed, *m_points;
    CoordinateBox *m_lat, *m_long;
    QComboBox *m_name, *m_skill, *m_level, *m_damage;
    QCheckBox *m_isPlayer;
    QPushButton *m_dup;
};

} // namespace brisca
