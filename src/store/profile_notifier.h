#pragma once
// Announces each change of a profile file once, so windows and the map refresh from it rather
// than by polling: the store's own writes, undo and redo, and changes other programs made.
#include <QObject>
#include <QString>

namespace brisca {

class ProfileNotifier final : public QObject
{
    Q_OBJECT

public:
    static ProfileNotifier &instance();

signals:
    // The file's bytes changed: by a write or a batch of the store (once, when it is written),
    // by an undo or a redo, or by another program (when the store sees it: at the first read
    // of an action, or at CheckProfileFile).
    void fileChanged(const QString &path);
    // Another program changed the file, so its undo history no longer applies and was
    // dropped; steps made from now on are undoable again.
    void historyDropped(const QString &path);
    // A write of the store saved the file but could not keep all of it as it was (its owner
    // or group, for one): `text` says so in a line for the user ("Saved <file>, but ...").
    void writeNotice(const QString &path, const QString &text);

private:
    ProfileNotifier() = default;
    friend class ProfileCache;
};

} // namespace brisca
