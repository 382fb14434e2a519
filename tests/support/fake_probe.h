#pragma once
// Answers the store's questions about files and time as a test says, for as long as it lives:
// a file can keep the identity it had (size, times, inode) while its bytes change, as on file
// systems with coarse times, and the wall clock can stand at a chosen moment.
#include "base/platform.h"

#include <QHash>
#include <QString>

namespace brisca::test {

class FakeProbe final : public platform::Probe
{
public:
    FakeProbe() { platform::setProbe(this); }
    ~FakeProbe() override { platform::setProbe(nullptr); }
    FakeProbe(const FakeProbe &) = delete;
    FakeProbe &operator=(const FakeProbe &) = delete;

    // From now on path reports what it reports now, with the modification time given.
    platform::FileIdentity freeze(const QString &path, qint64 mtimeNs)
    {
        platform::FileIdentity id;
        platform::fileIdentity(path, id);
        id.mtimeNs = mtimeNs;
        m_frozen.insert(path, id);
        return id;
    }
    void thaw(const QString &path) { m_frozen.remove(path); }

    // The wall clock stands at this moment (nanoseconds since 1970); -1 lets it run.
    qint64 wall = -1;

    bool fileIdentity(const QString &path, platform::FileIdentity &out) override
    {
        const auto it = m_frozen.constFind(path);
        if (it == m_frozen.constEnd())
            return Probe::fileIdentity(path, out);
        out = *it;
        return true;
    }
    qint64 wallNs() override { return wall >= 0 ? wall : Probe::wallNs(); }

private:
    QHash<QString, platform::FileIdentity> m_frozen;
};

} // namespace brisca::test
