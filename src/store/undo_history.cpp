/*
 * Replays recorded byte changes on a profile file in either direction and tracks which of them are
 * done. UndoHistory picks the step beside its index and passes it the StepTarget; the step checks
 * the file against what it recorded, then asks for a single write or refuses before any. Undo and
 * redo move the index only on success, so a refused step stays next in line.
 */
#include "store/undo_history.h"

namespace brisca {
namespace {

const QString kNotAsLeft = QStringLiteral("the file no longer holds what the change left");

bool holds(const QByteArray &text, qsizetype at, const QByteArray &bytes)
{
    // The bounds are tested first because sliced() needs a range inside the text. Empty bytes, as
    // for a pure insertion or removal, match at any position up to the end.
    return at >= 0 && at + bytes.size() <= text.size() && QByteArrayView(text).sliced(at, bytes.size()) == bytes;
}

} // namespace

bool UndoStep::mergeWith(const UndoStep &)
{
    return false;
}

// ---- FileEditStep ---------------------------------------------------------

FileEditStep::FileEditStep(QString text, std::vector<TextChange> changes)
    : UndoStep(std::move(text)), m_changes(std::move(changes))
{
}

bool FileEditStep::mergeWith(const UndoStep &newer)
{
    // A drag writes the same values again: the newer step then replaces exactly the bytes this
    // one put in, and the two become one change from this one's start to the newer one's end.
    const auto *other = dynamic_cast<const FileEditStep *>(&newer);
    if (!other || other->m_changes.size() != m_changes.size())
        return false;
    qsizetype shift = 0;
    for (size_t i = 0; i < m_changes.size(); ++i) {
        const TextChange &mine = m_changes[i];
        const TextChange &next = other->m_changes[i];
        // The newer step counts positions in the text this one left, hence the shift: after "9"
        // became "10" at 5, a change recorded here at 20 must be at 21 there.
        if (next.at != mine.at + shift || next.before != mine.after)
            return false;
        shift += mine.after.size() - mine.before.size();
    }
    // Runs only once every pair has matched, so a failed merge leaves this step untouched. Keeping
    // `at` and `before` lets one undo go back to the start of the drag.
    for (size_t i = 0; i < m_changes.size(); ++i)
        m_changes[i].after = other->m_changes[i].after;
    return true;
}

bool FileEditStep::isObsolete() const
{
    for (const TextChange &c : m_changes)
        if (c.before != c.after)
            return false;
    return true;
}

Result<> FileEditStep::undo(StepTarget &file)
{
    // The changes in the text as the step left it: each sits where it began, moved by what
    // the changes before it added or took away.
    std::vector<ProfileDocument::Splice> back;
    back.reserve(m_changes.size());
    qsizetype shift = 0;
    for (const TextChange &c : m_changes) {
        // With "9" to "10" at 5 and a second change at 20, the second is looked for at 21.
        const qsizetype at = c.at + shift;
        if (!file.exists() || !holds(file.text(), at, c.after)) {
            return Refusal{{}, kNotAsLeft};
        }
        back.push_back({at, c.after.size(), c.before});
        shift += c.after.size() - c.before.size();
    }
    return file.writeSpliced(back);
}

Result<> FileEditStep::redo(StepTarget &file)
{
    std::vector<ProfileDocument::Splice> forward;
    forward.reserve(m_changes.size());
    // No shift here: the file is back in its state before the step, which is what the recorded
    // positions count in.
    for (const TextChange &c : m_changes) {
        if (!file.exists() || !holds(file.text(), c.at, c.before)) {
            return Refusal{{}, kNotAsLeft};
        }
        forward.push_back({c.at, c.before.size(), c.after});
    }
    return file.writeSpliced(forward);
}

// ---- FileCreationStep -------------------------------------------------------

FileCreationStep::FileCreationStep(QString text, QByteArray bytes)
    : UndoStep(std::move(text)), m_bytes(std::move(bytes))
{
}

Result<> FileCreationStep::undo(StepTarget &file)
{
    if (!file.exists()) {
        return Refusal{{}, kNotAsLeft};
    }
    return file.remove();
}

Result<> FileCreationStep::redo(StepTarget &file)
{
    if (file.exists()) {
        return Refusal{{}, QStringLiteral("the file exists again")};
    }
    return file.create(m_bytes);
}

// ---- UndoHistory ----------------------------------------------------------

QString UndoHistory::undoText() const
{
    return canUndo() ? m_steps[m_index - 1]->text() : QString();
}

QString UndoHistory::redoText() const
{
    return canRedo() ? m_steps[m_index]->text() : QString();
}

void UndoHistory::push(std::unique_ptr<UndoStep> step)
{
    m_steps.resize(m_index);
    if (!m_steps.empty() && step->id() >= 0 && m_steps.back()->id() == step->id() &&
        m_steps.back()->mergeWith(*step)) {
        // A drag from 5 to 6 and back to 5 leaves nothing to undo, so the merged step goes too.
        if (m_steps.back()->isObsolete())
            m_steps.pop_back();
    } else {
        m_steps.push_back(std::move(step));
    }
    m_index = m_steps.size();
}

Result<> UndoHistory::undo(StepTarget &file)
{
    if (!canUndo()) {
        return Refusal{{}, QStringLiteral("nothing to undo")};
    }
    // The step before the index is the newest done one; canUndo() has ensured that it exists.
    Result<> done = m_steps[m_index - 1]->undo(file);
    if (done)
        --m_index;
    return done;
}

Result<> UndoHistory::redo(StepTarget &file)
{
    if (!canRedo()) {
        return Refusal{{}, QStringLiteral("nothing to redo")};
    }
    Result<> done = m_steps[m_index]->redo(file);
    if (done)
        ++m_index;
    return done;
}

void UndoHistory::clear()
{
    m_steps.clear();
    m_index = 0;
}

} // namespace brisca
