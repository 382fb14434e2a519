#pragma once
// The formation editor: one formation section at a time, with its 20 member rows, rows laid out
// from the formation patterns of the settings file, the two proposed identifiers, and the
// jumps to the unit, waypoint path and runways a formation names.
#include "editors/record_editor.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brisca {

class FormationEditor final : public RecordEditor
{
    Q_OBJECT
public:
    static constexpr int kRows = fmt::formation::rowCount;

    explicit FormationEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // Double-click on member row `row`: opens the unit it names, or lays an empty row out
    // from the chosen pattern.
    void rowDoubleClicked(int row);
    // cDupFlight: copies the shown formation with the units its rows name and the path it
    // flies, in one write, and tells what was made.
    void duplicateFlight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPatternList();
    void fillRowFromPattern(int row);

    QLineEdit *m_name, *m_id, *m_wpId, *m_toRunway, *m_ldgRunway;
    QComboBox *m_patterns, *m_type, *m_directive, *m_toffLand;
    QCheckBox *m_isPlayer, *m_suspended;
    std::array<QLineEdit *, kRows> m_rows{};
    QPushButton *m_dupFlight = nullptr;
};

// Makes the formation editor known to the window registry.
void RegisterFormationEditor();

} // namespace brisca
