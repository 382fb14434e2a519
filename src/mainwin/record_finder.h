#pragma once
// The main window's Find box: typing lists the current mission's records whose name, id or
// type id contains the text, one line each; a double-click or Enter opens a record in its
// editor.
#include "mission/record_search.h"
#include "ui/window_links.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;
class QTimer;

namespace brisca {

class MissionDocument;

class RecordFinder : public QWidget, public DocumentWindow
{
    Q_OBJECT
public:
    explicit RecordFinder(QWidget *parent = nullptr);

    // The mission searched (none: nothing is found); the lines follow each change of its file.
    void setDocument(const std::shared_ptr<MissionDocument> &document) override;

    // Milliseconds between the last change of the text and the search, so typing into a large
    // mission does not wait for a search at every key; 0 searches at each change.
    void setDelay(int milliseconds);
    const std::vector<RecordMatch> &matches() const { return m_matches; }

public slots:
    // Lists the matches of the box's text in the current mission now.
    void search();
    // Opens the record of line `row` in its editor; false when there is no such line.
    bool openMatch(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openChosen();
    // The chosen line, -1 when none; choosing one selects it alone, as a click does.
    int currentRow() const;
    void setCurrentRow(int row);

    QLabel *m_label = nullptr;     // lFind
    QLineEdit *m_text = nullptr;   // txtFind
    QListView *m_list = nullptr;   // lstFind
    QStringListModel *m_lines = nullptr;
    QTimer *m_timer = nullptr;
    std::shared_ptr<MissionDocument> m_document;
    std::vector<RecordMatch> m_matches;
    // The records searched, read once per change of the file, so a key costs no read of it.
    std::vector<RecordMatch> m_records;
    QString m_recordsSettings;
    bool m_recordsStale = true;
};

} // namespace brisca
