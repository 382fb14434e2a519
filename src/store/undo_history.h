#pragma once
// The undo history of one profile file: each step holds the exact bytes a change replaced,
// added or removed, so undoing it makes the file byte for byte what it was before and redoing
// it byte for byte what it was after. The steps are modelled on QUndoCommand (one class per
// kind of change, undo() and redo(), mergeWith() for a drag that changes the same bytes again
// and again); the history is the foundation's own, as QUndoStack lives in Qt Gui.
#include "base/refusal.h"
#include "store/profile_document.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace brisca {

// One change of a file's text: the bytes `before` at `at` became `after` (positions count in
// the text before the change, the bytes after any byte-order mark).
struct TextChange
{
    qsizetype at = 0;
    QByteArray before;
    QByteArray after;
    bool operator==(const TextChange &) const = default;
};

// The file a step is applied to, reached through the store (its checks, its temporary file
// and rename).
class StepTarget
{
public:
    virtual ~StepTarget() = default;
    virtual bool exists() const = 0;
    // The file's text now.
    virtual const QByteArray &text() const = 0;
    // Writes the file as its text with the splices applied; refused with the store's reason.
    virtual Result<> writeSpliced(const std::vector<ProfileDocument::Splice> &splices) = 0;
    // Creates the file with exactly these bytes.
    virtual Result<> create(const QByteArray &bytes) = 0;
    virtual Result<> remove() = 0;
};

class UndoStep
{
public:
    explicit UndoStep(QString text) : m_text(std::move(text)) {}
    virtual ~UndoStep() = default;
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

    // What the step did, for "Undo: ..." ("Save unit.12").
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // Steps of one id (-1: none) may merge: the newer is offered to the older one.
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    // Takes `newer` into this step when that gives the same result; false leaves both apart.
    virtual bool mergeWith(const UndoStep &newer);
    // True when undoing the step would change nothing (a merge that came back to the start).
    virtual bool isObsolete() const { return false; }

    // Each makes the file what it was before, or after, the step; refused (with the store's
    // reason, and the file left as it was) when it cannot.
    virtual Result<> undo(StepTarget &file) = 0;
    virtual Result<> redo(StepTarget &file) = 0;

private:
    QString m_text;
    int m_id = -1;
};

// Changes of the bytes of a file that exists before and after.
class FileEditStep final : public UndoStep
{
public:
    // `changes` in order of position, not overlapping.
    FileEditStep(QString text, std::vector<TextChange> changes);
    const std::vector<TextChange> &changes() const { return m_changes; }
    bool mergeWith(const UndoStep &newer) override;
    bool isObsolete() const override;
    Result<> undo(StepTarget &file) override;
    Result<> redo(StepTarget &file) override;

private:
    std::vector<TextChange> m_changes;
};

// A file that did not exist and was created with these bytes.
class FileCreationStep final : public UndoStep
{
public:
    FileCreationStep(QString text, QByteArray bytes);
    const QByteArray &bytes() const { return m_bytes; }
    Result<> undo(StepTarget &file) override;
    Result<> redo(StepTarget &file) override;

private:
    QByteArray m_bytes;
};

// The steps of one file, oldest first, and how many of them are done.
class UndoHistory
{
public:
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_steps.size(); }
    // The text of the step undo or redo would apply ("" when there is none).
    QString undoText() const;
    QString redoText() const;
    qsizetype count() const { return qsizetype(m_steps.size()); }
    qsizetype index() const { return qsizetype(m_index); }
    const UndoStep *step(qsizetype i) const { return m_steps[size_t(i)].get(); }

    // Adds a done step: the undone ones after the index go, and a step of the same id as the
    // newest is offered to it to merge.
    void push(std::unique_ptr<UndoStep> step);
    // Applies the step before the index (undo) or at it (redo) to file, moving the index when
    // it succeeds.
    Result<> undo(StepTarget &file);
    Result<> redo(StepTarget &file);
    void clear();

private:
    std::vector<std::unique_ptr<UndoStep>> m_steps;
    size_t m_index = 0;
};

} // namespace brisca
