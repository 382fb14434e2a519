#pragma once
// The unit type editor: one unit type section at a time, filled from the unit_types
// catalogue of the settings file whenever a known 4-character identifier is typed or picked.
#include "editors/record_editor.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brisca {

class UnitTypeEditor final : public RecordEditor
{
    Q_OBJECT
public:
    explicit UnitTypeEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // The family value (hidden lFamily); setting it applies the display rule and counts as
    // an edit of unit_family.
    QString family() const;
    void setFamily(const QString &value);
    // The cFToggle button: 1 and 2 swap, 3 and 4 swap.
    void toggleFamily();

protected:
    void afterLoad() override;

private:
    void lookUpCatalogue();
    void pickType(int item);
    void fillTypeList();
    void showWeapons(bool weapons);
    void fillEmptyAddons();

    QLineEdit *m_typeId, *m_tFamily, *m_gunAmmo, *m_cannonAmmo, *m_rocketLoad, *m_bombLoad, *m_addons;
    QLineEdit *m_description;
    QComboBox *m_name, *m_allegiance;
    QLabel *m_family, *m_facing, *m_dx, *m_dy, *m_aaArm;
    QGroupBox *m_weapons, *m_ground;
    QPushButton *m_toggle;
};

} // namespace brisca
