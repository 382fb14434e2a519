#pragma once
// The mission header editor: the one "mission" section of the current mission file, with the
// map list that fills the map area, the look-up of the player's aircraft, the live title in
// the main window, and a short summary printed to the print file.
#include "editors/coordinate_box.h"
#include "editors/record_editor.h"

#include <QPlainTextEdit>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brisca {

// A taller box that wraps long text but holds one line of the file: Enter types nothing and
// pasted or dropped line breaks become blanks, because a value with a line break cannot be
// stored as one key.
class WrappedLineBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit WrappedLineBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

class MissionEditor final : public FieldEditor
{
    Q_OBJECT
public:
    explicit MissionEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // cPrint: appends the mission summary to the print file.
    void print();

protected:
    void afterLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void mapChanged();

    QLineEdit *m_version, *m_type, *m_title, *m_situation, *m_tip, *m_rqdSuccess, *m_aircraft, *m_allowed;
    QLineEdit *m_airfield, *m_date, *m_time, *m_pre, *m_post;
    CoordinateBox *m_top, *m_left, *m_bottom, *m_right;
    WrappedLineBox *m_summary, *m_objective;
    QComboBox *m_allegiance, *m_cloud, *m_visibility, *m_wind, *m_map;
    QPushButton *m_save, *m_close, *m_print;
};

} // namespace brisca
