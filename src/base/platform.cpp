/*
 * Routes questions about files, clocks and syncing through a replaceable Probe, whose default
 * methods forward to the free platform functions. Code that calls those functions directly
 * bypasses an installed probe.
 */
#include "base/platform.h"

namespace brisca::platform {
namespace {

Probe &systemProbe()
{
    static Probe p;
    return p;
}

Probe *g_probe = nullptr;

} // namespace

bool Probe::fileIdentity(const QString &path, FileIdentity &out)
{
    return platform::fileIdentity(path, out);
}

qint64 Probe::monotonicNs()
{
    return platform::monotonicNs();
}

qint64 Probe::wallNs()
{
    return platform::wallNs();
}

Result<> Probe::syncFile(QFileDevice &file)
{
    return platform::syncFile(file);
}

Probe &probe()
{
    return g_probe ? *g_probe : systemProbe();
}

void setProbe(Probe *p)
{
    g_probe = p;
}

} // namespace brisca::platform
